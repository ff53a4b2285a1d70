#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Start-up data under "/v1/init/": the server configuration (countdown, video
// switch, subjects with tree chapter lists) and the WeChat configuration.
void installInitRoutes(DevServer& server);

}  // namespace pellbrook::devserver
