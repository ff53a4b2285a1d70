#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace pellbrook {

// Base of the app's error taxonomy. `text()` is the error's text form (what a
// log line or the friendly-message rules read); `message()` is the bare message.
class AppError : public std::exception {
 public:
  explicit AppError(QString message = {}) : message_(std::move(message)) {}
  const QString& message() const { return message_; }
  virtual QString text() const { return message_; }
  const char* what() const noexcept override;

 private:
  QString message_;
  mutable QByteArray what_;
};

// A failure thrown by a service with a message meant for the user ("加载题目失败").
class ServiceError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("Exception: ") + message(); }
};

// A failed call into a platform layer (keyring, window manager, web view, ...).
class PlatformError : public AppError {
 public:
  explicit PlatformError(QString code, QString message = {})
      : AppError(std::move(message)), code_(std::move(code)) {}
  const QString& code() const { return code_; }
  QString text() const override;

 private:
  QString code_;
};

class TimeoutError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("TimeoutException: ") + message(); }
};

class SocketError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("SocketException: ") + message(); }
};

class TlsError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("HandshakeException: ") + message(); }
};

class FileSystemError : public AppError {
 public:
  enum class Kind { Generic, PathNotFound, PathExists, PathAccess };
  FileSystemError(QString message, QString path = {}, Kind kind = Kind::Generic)
      : AppError(std::move(message)), path_(std::move(path)), kind_(kind) {}
  const QString& path() const { return path_; }
  Kind kind() const { return kind_; }
  QString text() const override;

 private:
  QString path_;
  Kind kind_;
};

class DatabaseError : public AppError {
 public:
  explicit DatabaseError(QString message, int resultCode = 0)
      : AppError(std::move(message)), resultCode_(resultCode) {}
  int resultCode() const { return resultCode_; }
  QString text() const override;

 private:
  int resultCode_;
};

// A local database file that SQLite reports as damaged (SQLITE_CORRUPT,
// SQLITE_NOTADB, a failed quick_check). `message()` is written for the user:
// which file, and what happens next; `detail()` is what failed.
class DamagedFileError : public DatabaseError {
 public:
  DamagedFileError(QString userMessage, QString path, QString detail, int resultCode)
      : DatabaseError(std::move(userMessage), resultCode), path_(std::move(path)), detail_(std::move(detail)) {}
  const QString& path() const { return path_; }
  const QString& detail() const { return detail_; }
  QString text() const override;

 private:
  QString path_;
  QString detail_;
};

// A write that failed because the disk that holds `path()` (a folder) is
// full; `message()` says so for the user, naming the folder.
class DiskFullError : public FileSystemError {
 public:
  DiskFullError(const QString& folder, QString detail);
  const QString& detail() const { return detail_; }
  QString text() const override;

 private:
  QString detail_;
};

// The text form of any error: AppError::text(), else what().
QString errorText(const std::exception& error);
QString errorText(const std::exception_ptr& error);

}  // namespace pellbrook
