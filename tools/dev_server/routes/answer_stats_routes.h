#pragma once

#include "dev_server.h"


namespace pellbrook::devserver {

// The caller's answer totals of one subject ("/v1/answers/stats/home"), from
// the latest verdict the practice area keeps per question: `doneCount`
// (questions answered), `totalAnswers` (of them, those judged right or
// wrong), `rightCount` and `wrongCount`. Deleting an attempt keeps them.
void installAnswerStatsRoutes(DevServer& server);

}  // namespace pellbrook::devserver
