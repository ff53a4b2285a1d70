#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The must-study decks under "/v1/must-study/": one deck per seed subject made
// of its choice questions (at most 100), and each account's progress through
// it, changed by uploaded events under the app's own learning rules. The
// state file "must_study.json" holds the progress and the deck's
// `contentVersion`; raising that number by hand (server stopped) makes every
// older event stale ("内容已更新") and every app download the cards again.
void installMustStudyRoutes(DevServer& server);

}  // namespace pellbrook::devserver
