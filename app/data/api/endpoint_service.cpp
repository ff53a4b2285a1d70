#include "data/api/endpoint_service.h"

#include <QUrl>

#include "core/errors/app_error.h"

namespace pellbrook {

QString pathSegment(const QString& id) {
  // URLs always resolve "." and ".." (also percent-encoded), and an empty
  // segment changes the path's shape, so such ids could reach another endpoint.
  if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
    throw AppError(QStringLiteral("无效的编号"));
  }
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace pellbrook
