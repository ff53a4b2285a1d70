#pragma once

#include <QString>

#include <exception>
#include <functional>

#include "core/errors/app_error.h"

namespace pellbrook {

// How the failures of one database file reach the code that uses it. A file
// SQLite reports as damaged (SQLITE_CORRUPT, SQLITE_NOTADB) becomes a
// DamagedFileError worded by `damagedMessage`, after `onDamage` ran (it may
// mark the file for repair at the next start); a write that failed for lack
// of space (SQLITE_FULL) becomes a DiskFullError naming the file's folder.
struct DatabaseFailurePolicy {
  QString damagedMessage;
  std::function<void(const DatabaseError&)> onDamage;
};

bool isDamageResult(int resultCode);

// The error the users of the file at `path` see for `error`.
std::exception_ptr translateDatabaseFailure(const DatabaseError& error, const QString& path,
                                            const DatabaseFailurePolicy& policy);

// A file write that failed: a DiskFullError when the disk of `path` has no
// room left (`systemError` is the errno of the failed write, 0 when unknown),
// else a FileSystemError with `message`.
std::exception_ptr failedWrite(const QString& message, const QString& path, int systemError);

}  // namespace pellbrook
