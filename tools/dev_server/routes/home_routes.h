#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The caller's notifications: how many are unread (the home tab's badge),
// the list page by page (newest first) and marking them all read. A new
// account finds a reply, a comment like and a check-in like unread, and two
// welcome notes read. The home's done count comes from the answer totals route.
void installHomeRoutes(DevServer& server);

}  // namespace pellbrook::devserver
