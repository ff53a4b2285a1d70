#include "routes/web_page_routes.h"

#include <QFile>

namespace pellbrook::devserver {
namespace {

QByteArray webPageType(const QString& name) {
  if (name.endsWith(QLatin1String(".html"))) return "text/html; charset=utf-8";
  if (name.endsWith(QLatin1String(".js"))) return "text/javascript; charset=utf-8";
  if (name.endsWith(QLatin1String(".css"))) return "text/css; charset=utf-8";
  return "application/octet-stream";
}

// A page built into the dev server, or 404.
ServerReply builtInPage(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return ServerReply::notFound();
  return ServerReply::file(file.readAll(), webPageType(resource));
}

ServerReply webPage(const ServerRequest& request) {
  // Each segment was decoded on its own: one holding "/" or a dot step never
  // leaves the built-in folder.
  QStringList parts = request.segments.mid(1);
  for (const QString& part : parts) {
    if (part.isEmpty() || part.startsWith(QLatin1Char('.')) || part.contains(QLatin1Char('/')) ||
        part.contains(QLatin1Char('\\'))) {
      return ServerReply::notFound();
    }
  }
  return builtInPage(QStringLiteral(":/pellbrook/web_unified/") + parts.join(QLatin1Char('/')));
}

// A sub-chapter's tutorial, as the tutorial site names it ("<name>.html" at
// the site's root): one built-in page that names itself from its address.
ServerReply tutorialPage(const ServerRequest& request) {
  if (!isTutorialPath(request)) return ServerReply::notFound();
  return builtInPage(QStringLiteral(":/pellbrook/web_unified/tutorial/index.html"));
}

}  // namespace

bool isTutorialPath(const ServerRequest& request) {
  return request.segments.size() == 1 && request.segments.front().size() > 5 &&
         request.segments.front().endsWith(QLatin1String(".html"));
}

void installWebPageRoutes(DevServer& server) {
  server.route(QStringLiteral("GET"), QStringLiteral("/:page"), tutorialPage);
  // The pages lie at most three folders deep.
  for (const char* pattern : {"/web-unified/:a", "/web-unified/:a/:b", "/web-unified/:a/:b/:c",
                              "/web-unified/:a/:b/:c/:d"}) {
    server.route(QStringLiteral("GET"), QString::fromLatin1(pattern), webPage);
  }
}

}  // namespace pellbrook::devserver
