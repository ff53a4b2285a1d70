#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The feature-request wall: some thirty seeded requests of every status with
// tags, administrators' replies and comments; lists of 20 per page in three
// orders ("default": pinned first, then by priority and date; "hot": by votes;
// "new": newest first), a view counted per detail read, one vote per user (a
// toggle; `hasVoted` is the caller's), comments and new requests. Guests read
// but cannot vote, comment or create. A new request is under review (status
// 0) and stays off the wall, unless the server runs with `approveRequests`:
// then it is pending (1) and shows at once.
void installFeatureRequestRoutes(DevServer& server);

}  // namespace pellbrook::devserver
