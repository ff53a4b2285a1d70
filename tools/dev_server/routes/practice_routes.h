#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Practice records and what hangs on them, per user: record creation, the
// resume detail, progress saves, answers (one per answer id), the wrong-answer
// mark that remove-on-right clears, favourites, daily completion, the filtered
// and plain attempt histories and deletion.
void installPracticeRoutes(DevServer& server);

}  // namespace pellbrook::devserver
