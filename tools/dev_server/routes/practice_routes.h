#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Practice records and what hangs on them, per user: record creation, the
// resume detail, progress saves, answers (one per answer id), the wrong-answer
// mark that remove-on-right clears, favourites, daily completion, the filtered
// and plain attempt histories and deletion.
void installPracticeRoutes(DevServer& server);

// The caller's latest verdict per question id (1 right, 0 wrong, other
// values answered without a verdict), as the practice area keeps them; an
// empty object for a caller the server does not accept.
Json callerResults(DevServer& server, const ServerRequest& request);
// The caller's wrong-answer marks: question id to when it was last answered
// wrong; the same empty object for a caller the server does not accept.
Json callerWrongMarks(DevServer& server, const ServerRequest& request);

}  // namespace pellbrook::devserver
