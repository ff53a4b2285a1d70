#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Chapter, knowledge-point and past-paper lists of a subject, counted from the
// built-in question bank. Answers are not recorded here, so the per-user
// statistics (doCount, rightCount, errCount, accuracy) are zero.
void installCatalogueRoutes(DevServer& server);

}  // namespace pellbrook::devserver
