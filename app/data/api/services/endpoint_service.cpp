#include "data/api/services/endpoint_service.h"

#include <QUrl>

#include "core/errors/app_error.h"

namespace pellbrook {

QString pathSegment(const QString& id) {
  // "." and ".." are path steps whatever their encoding (URLs decode "%2E"),
  // so no id may be one.
  if (id == QLatin1String(".") || id == QLatin1String("..")) {
    throw AppError(QStringLiteral("invalid id in a request path: ") + id);
  }
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace pellbrook
