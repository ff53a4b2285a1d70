/*
 * Reads, writes and addresses files under the data folder's `files` tree. The writer and the GET
 * route both build their disk path with devFileFolder, and devFileUrl spells the address that the
 * route's pattern matches, so the three have to change together.
 */
#include "routes/file_routes.h"

#include <QDir>
#include <QFile>

namespace pellbrook::devserver {
namespace {

// The media type a browser or an image loader expects of a served file.
QByteArray contentTypeOf(const QString& name) {
  // Suffixes are compared in lower case, so "A.PDF" is still served as a PDF; an unlisted suffix
  // is served as plain bytes.
  const QString lower = name.toLower();
  if (lower.endsWith(QLatin1String(".pdf"))) return "application/pdf";
  if (lower.endsWith(QLatin1String(".png"))) return "image/png";
  if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))) return "image/jpeg";
  if (lower.endsWith(QLatin1String(".html"))) return "text/html; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

QString devFileFolder(const DevServer& server, const QString& folder) {
  return QDir(server.dataDir()).filePath(QStringLiteral("files/") + folder);
}

void writeDevFile(const DevServer& server, const QString& folder, const QString& name, const QByteArray& bytes) {
  // QFile does not create missing folders, so the folder has to be there before the open.
  QDir().mkpath(devFileFolder(server, folder));
  QFile file(QDir(devFileFolder(server, folder)).filePath(name));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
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
                   // The leading-dot test refuses ".." as well as dot files.
                   return !s.isEmpty() && !s.startsWith(QLatin1Char('.')) && !s.contains(QLatin1Char('/')) &&
                          !s.contains(QLatin1Char('\\'));
                 };
                 // Building a QFile does not touch the disk. The open stands last in the
                 // condition, so it runs only after both names have passed.
                 QFile file(QDir(devFileFolder(server, folder)).filePath(name));
                 if (!plain(folder) || !plain(name) || !file.open(QIODevice::ReadOnly)) {
                   return ServerReply::notFound();
                 }
                 return ServerReply::file(file.readAll(), contentTypeOf(name));
               });
}

}  // namespace pellbrook::devserver
