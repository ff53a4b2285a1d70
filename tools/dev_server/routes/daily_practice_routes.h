#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The daily check-in dashboard, built from the caller's own state: each
// subject's set of a day from the built-in bank (a stable id per subject and
// day), its attempts (practice records of action "daily" whose object is the
// set) and its completions (the practice area's), a month calendar from
// Monday, the selected day's card and an empty feed. Days are counted in
// Asia/Shanghai.
void installDailyPracticeRoutes(DevServer& server);

}  // namespace pellbrook::devserver
