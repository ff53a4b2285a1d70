#include "core/platform/external_links.h"

#include <QDesktopServices>

namespace pellbrook {

bool ExternalLinkOpener::canOpen(const QUrl& url) const {
  if (!url.isValid() || url.isRelative()) return false;
  const QString scheme = url.scheme();
  // A web link needs a host; a file link is never opened from here.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  return scheme != QLatin1String("file");
}

bool ExternalLinkOpener::open(const QUrl& url) { return canOpen(url) && QDesktopServices::openUrl(url); }

}  // namespace pellbrook
