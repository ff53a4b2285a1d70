#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The hosted web pages under /web-unified/ (tools/dev_server/web_unified/,
// built in), without a token, on every listener: the app loads them over TLS
// (--tls-port).
void installWebPageRoutes(DevServer& server);

}  // namespace pellbrook::devserver
