#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/errors/app_error.h"

namespace pellbrook {

// A preparation step found the files in a state it cannot work with
// (a copy that fails its check, legacy files that all failed to migrate).
class DatabaseStateError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("Bad state: ") + message(); }
};

// The copy-check-rename steps shared by both databases. A new or migrated file
// is written under a temporary name, checked with PRAGMA quick_check and only
// then renamed into place, so the runtime name never holds a half-written file.
namespace database_files {

// Opens `path` read-only and runs PRAGMA quick_check; throws DatabaseStateError
// "SQLite quick_check 未通过: <rows>" unless the answer is the single row "ok".
void validateDatabase(const QString& path);

// Copies `source` to "<target>.migrating" (flushed to disk), checks it and
// renames it to `target`. The source stays in place; on failure the temporary
// file is removed.
void copyValidateAndPromote(const QString& source, const QString& target);

// Writes `bytes` to "<target>.seeding" (flushed to disk), calls `beforeCheck`,
// checks the file and renames it to `target`. On failure the temporary file is removed.
// A write that fails for lack of space throws DiskFullError naming the folder.
void writeValidateAndPromote(const QByteArray& bytes, const QString& target,
                             const std::function<void()>& beforeCheck = {});

// Removes a file if it is there; throws FileSystemError when that fails.
void removeIfExists(const QString& path);

// Moves a damaged file out of the way under "<path>.damaged-<yyyyMMdd-HHmmss>"
// (with a counter when that name is taken), SQLite's journal and WAL files
// first, so a fresh file never meets them; returns the new name. The file is
// kept, never deleted.
QString moveAside(const QString& path);

// Thrown instead of taking the numbered step a test chose, as a crash there
// would stop the work: nothing after it runs, nothing is cleaned up.
struct SimulatedCrash {
  int step = 0;
};
// Steps are counted from 1 after each call; none: nothing stops the work.
void simulateCrashAtStep(std::optional<int> step);

}  // namespace database_files
}  // namespace pellbrook
