#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The caller's wrong-answer book of a subject, a page at a time, from the
// wrong-answer marks the practice area keeps (set by a wrong answer, cleared
// by a remove-on-right "clear-state" or a data reset).
void installWrongAnswerRoutes(DevServer& server);

}  // namespace pellbrook::devserver
