#include "routes/file_routes.h"

#include <QDir>
#include <QFile>

namespace pellbrook::devserver {

QString devFileFolder(const DevServer& server, const QString& folder) {
  return QDir(server.dataDir()).filePath(QStringLiteral("files/") + folder);
}

QString devFileUrl(const DevServer& server, const QString& folder, const QString& name) {
  return server.baseUrl() + QStringLiteral("/files/") + folder + QLatin1Char('/') + name;
}

void installFileRoutes(DevServer& server) {
  server.route(QStringLiteral("GET"), QStringLiteral("/files/:folder/:name"),
               [&server](const ServerRequest& request) -> ServerReply {
                 const QString folder = request.param(QStringLiteral("folder"));
                 const QString name = request.param(QStringLiteral("name"));
                 // One segment each (the route decoded them): nothing outside the folder.
                 const auto plain = [](const QString& s) {
                   return !s.isEmpty() && !s.startsWith(QLatin1Char('.')) && !s.contains(QLatin1Char('/')) &&
                          !s.contains(QLatin1Char('\\'));
                 };
                 QFile file(QDir(devFileFolder(server, folder)).filePath(name));
                 if (!plain(folder) || !plain(name) || !file.open(QIODevice::ReadOnly)) {
                   return ServerReply::plain(Json{{"code", 404}, {"msg", "not found"}}, 404);
                 }
                 return ServerReply::bytes(file.readAll());
               });
}

}  // namespace pellbrook::devserver
