#include "data/api/services/endpoint_service.h"

#include <QUrl>

namespace pellbrook {

QString pathSegment(const QString& id) {
  return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace pellbrook
