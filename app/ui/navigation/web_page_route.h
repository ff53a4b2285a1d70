#pragma once

#include <QString>

namespace pellbrook {

class AppRouter;

// Opens `url` in the full web page ("/webview") under `title`; nothing
// without a router.
void pushWebPage(AppRouter* router, const QString& url, const QString& title);

}  // namespace pellbrook
