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
