/*
 * Supplies the folders and the seed bytes from which the databases are found or created. Callers
 * take a snapshot through current(), which is either the platform defaults or the set installed
 * for a test. The folders are functions, so a folder that cannot be determined throws only when it
 * is asked for.
 */
#include "data/services/database/database_locations.h"

#include <QFile>
#include <QStandardPaths>

#include <mutex>

#include "core/errors/app_error.h"

namespace pellbrook {
namespace {
std::mutex& mutex() {
  static std::mutex m;
  return m;
}
// Read or written only while mutex() is held. Being a function-local static, it is built on first
// use, whatever the order of static initialisation.
std::optional<DatabaseLocations>& override() {
  static std::optional<DatabaseLocations> o;
  return o;
}

QString standardFolder(QStandardPaths::StandardLocation location, const char* what) {
  const QString folder = QStandardPaths::writableLocation(location);
  // Qt returns an empty path when it cannot determine the location; going on with it would yield
  // relative paths.
  if (folder.isEmpty()) throw FileSystemError(QStringLiteral("no %1 folder").arg(QLatin1String(what)));
  return folder;
}
}  // namespace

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
    QFile file(QString::fromLatin1(kSeedDatabaseResource));
    if (!file.open(QIODevice::ReadOnly)) {
      throw FileSystemError(QStringLiteral("Cannot read the seed database: ") + file.errorString(),
                            file.fileName());
    }
    return file.readAll();
  };
  return l;
}

DatabaseLocations DatabaseLocations::current() {
  std::lock_guard lock(mutex());
  // Returns a copy, so the caller uses it without the lock and a later setForTesting does not
  // alter it.
  return override() ? *override() : platformDefaults();
}

void DatabaseLocations::setForTesting(std::optional<DatabaseLocations> locations) {
  std::lock_guard lock(mutex());
  // Passing nullopt brings the platform defaults back.
  override() = std::move(locations);
}

}  // namespace pellbrook
