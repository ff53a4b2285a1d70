#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Files of the data folder's "files" folder (the market's screenshots, the
// study materials), by GET "/files/<folder>/<name>" without a token and with
// the media type of their suffix, as the file server serves them.
void installFileRoutes(DevServer& server);

// The folder of `folder`'s files in the data folder, and a file's full address.
QString devFileFolder(const DevServer& server, const QString& folder);
// Writes a file the route then serves (a sample the server makes at start).
void writeDevFile(const DevServer& server, const QString& folder, const QString& name, const QByteArray& bytes);
QString devFileUrl(const DevServer& server, const QString& folder, const QString& name);

}  // namespace pellbrook::devserver
