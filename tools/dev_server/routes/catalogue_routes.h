#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Chapter, knowledge-point and past-paper lists of a subject, counted from the
// built-in question bank, with the caller's statistics (doCount, rightCount,
// errCount, accuracy in percent) from the answers the practice area keeps.
void installCatalogueRoutes(DevServer& server);

}  // namespace pellbrook::devserver
