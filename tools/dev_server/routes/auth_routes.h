#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Accounts and sessions under "/v1/auth/": guest, phone sign-in, SMS codes
// (printed to the console), passwords, the user record, status and logout.
// Also decides which access tokens every other area accepts.
void installAuthRoutes(DevServer& server);

}  // namespace pellbrook::devserver
