#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// How many of the caller's notifications are unread, for the home tab's
// badge (a new account finds a few welcome notes). The home's done count
// comes from the answer totals route.
void installHomeRoutes(DevServer& server);

}  // namespace pellbrook::devserver
