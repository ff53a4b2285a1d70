#include "core/errors/app_error.h"

namespace pellbrook {

const char* AppError::what() const noexcept {
  if (what_.isEmpty()) what_ = text().toUtf8();
  return what_.constData();
}

QString PlatformError::text() const {
  return QStringLiteral("PlatformException(%1, %2)").arg(code_, message());
}

QString FileSystemError::text() const {
  QString t = QStringLiteral("FileSystemException: ") + message();
  if (!path_.isEmpty()) t += QStringLiteral(", path = '%1'").arg(path_);
  return t;
}

QString DatabaseError::text() const {
  return QStringLiteral("DatabaseException(%1) sqlite error %2").arg(message()).arg(resultCode_);
}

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
  QString t = QStringLiteral("ApiError [%1]: %2 %3").arg(kindName(kind_), request_.method, request_.path);
  if (response_) t += QStringLiteral(" (status code %1)").arg(response_->statusCode);
  if (!message().isEmpty()) t += QStringLiteral(" ") + message();
  return t;
}

QString errorText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
  return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorText(e);
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace pellbrook
