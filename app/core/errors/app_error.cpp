/*
 * Gives the app's exceptions their text forms and links them to std::exception: what() serves
 * text() as UTF-8, and errorText() turns any exception back into a QString.
 */
#include "core/errors/app_error.h"

namespace pellbrook {

const char* AppError::what() const noexcept {
  // Kept in a member because the returned pointer must outlive this call. It is built on first
  // use, when the virtual text() reaches the derived class.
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

// Uses the technical detail in place of message(), which holds the wording for the user.
QString DamagedFileError::text() const {
  return QStringLiteral("DatabaseException(%1) sqlite error %2, path = '%3'").arg(detail_).arg(resultCode()).arg(path_);
}

DiskFullError::DiskFullError(const QString& folder, QString detail)
    : FileSystemError(QStringLiteral("磁盘空间已满，无法写入文件夹“%1”，请清理磁盘空间后重试").arg(folder), folder),
      detail_(std::move(detail)) {}

QString DiskFullError::text() const {
  return QStringLiteral("FileSystemException: disk full (%1), path = '%2'").arg(detail_, path());
}

QString errorText(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
  return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error) {
  // No exception gives an empty text, not "unknown error", which stands for a thrown object
  // outside std::exception.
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
