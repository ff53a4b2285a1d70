#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The app's own accounts under "/v1/auth/": the device's guest account, phone
// and password (register, sign-in, SMS codes printed to the console, reset,
// change, binding a guest to a number), the user record, token refresh, status
// and logout. The accounts live in the `AccountStore`.
void installPhoneAuthRoutes(DevServer& server);

}  // namespace pellbrook::devserver
