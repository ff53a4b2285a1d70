#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The hosted web pages under /web-unified/ (tools/dev_server/web_unified/,
// built in) and the sub-chapter tutorials ("/<name>.html", the tutorial site's
// addresses), without a token, on every listener: the app loads them over TLS
// (--tls-port), start_app.sh pointing the file server's and the tutorial
// site's hosts there.
void installWebPageRoutes(DevServer& server);

// "/<name>.html": a tutorial's address, served without a token.
bool isTutorialPath(const ServerRequest& request);

}  // namespace pellbrook::devserver
