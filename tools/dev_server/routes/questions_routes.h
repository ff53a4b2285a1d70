#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The question bank update: each subject's highest row version and the rows
// newer than the client's. The server's bank is the built-in one plus a few
// revised questions per subject, so a fresh app has an update to fetch.
void installQuestionsRoutes(DevServer& server);

}  // namespace pellbrook::devserver
