#include "data/sqlite/database_failures.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

#include <sqlite3.h>

namespace pellbrook {
namespace {

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A volume with less than this free counts as full: SQLite and the file
// system need some room of their own to finish any write.
constexpr qint64 kNearlyFullBytes = 64 * 1024;

bool diskIsFull(const QString& path, int systemError) {
  if (systemError == ENOSPC) return true;
  const QStorageInfo storage(folderOf(path));
  return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kNearlyFullBytes;
}

}  // namespace

bool isDamageResult(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::exception_ptr translateDatabaseFailure(const DatabaseError& error, const QString& path,
                                            const DatabaseFailurePolicy& policy) {
  if (dynamic_cast<const DamagedFileError*>(&error)) return std::make_exception_ptr(error);
  if (isDamageResult(error.resultCode()) && !policy.damagedMessage.isEmpty()) {
    if (policy.onDamage) {
      try {
        policy.onDamage(error);
      } catch (...) {
        // Marking is a courtesy to the next start; the error itself still goes out.
      }
    }
    return std::make_exception_ptr(DamagedFileError(policy.damagedMessage, path, error.message(), error.resultCode()));
  }
  if ((error.resultCode() & 0xff) == SQLITE_FULL) {
    return std::make_exception_ptr(DiskFullError(folderOf(path), error.message()));
  }
  return std::make_exception_ptr(error);
}

std::exception_ptr failedWrite(const QString& message, const QString& path, int systemError) {
  if (diskIsFull(path, systemError)) return std::make_exception_ptr(DiskFullError(folderOf(path), message));
  return std::make_exception_ptr(FileSystemError(message, path));
}

}  // namespace pellbrook
