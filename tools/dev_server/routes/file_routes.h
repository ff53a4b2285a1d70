#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Files of the data folder's "files" folder (the market's screenshots), by
// GET "/files/<folder>/<name>" without a token, as the file server serves
// them.
void installFileRoutes(DevServer& server);

// The folder of `folder`'s files in the data folder, and a file's full address.
QString devFileFolder(const DevServer& server, const QString& folder);
QString devFileUrl(const DevServer& server, const QString& folder, const QString& name);

}  // namespace pellbrook::devserver
