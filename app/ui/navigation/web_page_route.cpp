/*
 * Hands a web page's address and title to the router as a variant map, not encoded into the path.
 */
#include "ui/navigation/web_page_route.h"

#include <QVariantMap>

#include "ui/navigation/app_router.h"

namespace pellbrook {

void pushWebPage(AppRouter* router, const QString& url, const QString& title) {
  if (!router) return;
  router->push(QStringLiteral("/webview"), QVariantMap{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}});
}

}  // namespace pellbrook
