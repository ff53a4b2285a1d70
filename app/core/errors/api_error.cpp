/*
 * Builds the one-line text of an HTTP client error: kind, method and path, then the status code if
 * there was a reply and the message if it is not empty.
 */
#include "core/errors/api_error.h"

namespace pellbrook {

QString ApiError::kindName(Kind kind) {
  switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connectionTimeout");
    case Kind::SendTimeout: return QStringLiteral("sendTimeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case Kind::BadCertificate: return QStringLiteral("badCertificate");
    case Kind::BadResponse: return QStringLiteral("badResponse");
    case Kind::Cancel: return QStringLiteral("cancel");
    case Kind::ConnectionError: return QStringLiteral("connectionError");
    case Kind::Unknown: return QStringLiteral("unknown");
  }
  return QStringLiteral("unknown");
}

QString ApiError::text() const {
  // The three values go into one arg() call, which substitutes in a single pass, so a "%2" inside
  // the path is not taken for a placeholder.
  QString t = QStringLiteral("ApiError [%1]: %2 %3").arg(kindName(kind_), request_.method, request_.path);
  if (response_) t += QStringLiteral(" (status code %1)").arg(response_->statusCode);
  if (!message().isEmpty()) t += QStringLiteral(" ") + message();
  return t;
}

}  // namespace pellbrook
