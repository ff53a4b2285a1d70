#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Study materials: a manifest per subject of the built-in bank whose items
// link its papers, chapters and knowledge points, beside materials of their
// own; the download addresses point at small files this server hands out
// under /files/pdf-resources/ without a token.
void installPdfResourceRoutes(DevServer& server);

}  // namespace pellbrook::devserver
