#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The ids of an AI practice set ("/v1/questions/ai-practice-question-ids"):
// the subject's questions whose text, knowledge point or chapter holds
// `keyWord` (any case), narrowed by `questionState` (0 all, 1 not yet
// answered, 2 answered, by the caller's verdicts) and `questionType` (-1 any,
// else the type), at most `questionQuantity` (1 to 100) of them, in random order.
void installAiPracticeRoutes(DevServer& server);

}  // namespace pellbrook::devserver
