/*
 * Supplies the folders and the seed bytes that database preparation works from, as a set of
 * functions that do their lookups only when called. Callers take the set through current(), which
 * hands out the platform's own folders unless a replacement has been stored. A folder the platform
 * cannot name becomes a FileSystemError, not an empty path.
 */
#include "data/storage/database/database_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>

#include "core/config/install_layout.h"
#include "core/errors/app_error.h"

namespace pellbrook {
namespace {
std::mutex& mutex() {
  static std::mutex m;
  return m;
}
// Guarded by mutex(): hold it for as long as the returned reference is in use.
std::optional<DatabaseLocations>& override() {
  static std::optional<DatabaseLocations> o;
  return o;
}

QString standardFolder(QStandardPaths::StandardLocation location, const char* what) {
  const QString folder = QStandardPaths::writableLocation(location);
  // Without this check an empty folder would turn databasesFolder into "/databases", a path at the
  // root.
  if (folder.isEmpty()) throw FileSystemError(QStringLiteral("no %1 folder").arg(QLatin1String(what)));
  return folder;
}
}  // namespace

QString seedDatabasePath() {
  const QDir dataFolder(QDir(QCoreApplication::applicationDirPath())
                            .filePath(QString::fromUtf8(install_layout::kDataFolderFromExecutable)));
  return QDir::cleanPath(dataFolder.filePath(QStringLiteral("pellbrook.db")));
}

DatabaseLocations DatabaseLocations::platformDefaults() {
  DatabaseLocations l;
  l.documentsFolder = [] { return standardFolder(QStandardPaths::DocumentsLocation, "documents"); };
  l.supportFolder = [] { return standardFolder(QStandardPaths::AppDataLocation, "application support"); };
  // Older releases kept their SQLite files in a "databases" folder of the local app data.
  l.databasesFolder = [] {
    return standardFolder(QStandardPaths::AppLocalDataLocation, "local application data") +
           QStringLiteral("/databases");
  };
  l.loadSeed = [] {
    QFile file(seedDatabasePath());
    if (!file.open(QIODevice::ReadOnly)) {
      throw FileSystemError(QStringLiteral("Cannot read the seed database: ") + file.errorString(),
                            file.fileName());
    }
    return file.readAll();
  };
  return l;
}

DatabaseLocations DatabaseLocations::current() {
  // Returned by value, so the functions run after the lock is released and a later setForTesting
  // leaves this copy unchanged.
  std::lock_guard lock(mutex());
  return override() ? *override() : platformDefaults();
}

void DatabaseLocations::setForTesting(std::optional<DatabaseLocations> locations) {
  std::lock_guard lock(mutex());
  override() = std::move(locations);
}

}  // namespace pellbrook
