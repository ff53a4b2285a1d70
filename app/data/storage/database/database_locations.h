#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace pellbrook {

// Where older installations kept their databases, and where the seed comes
// from. Each folder function throws when the folder cannot be determined.
// Tests replace the whole set with setForTesting.
struct DatabaseLocations {
  std::function<QString()> documentsFolder;
  std::function<QString()> supportFolder;
  std::function<QString()> databasesFolder;
  std::function<QByteArray()> loadSeed;

  static DatabaseLocations platformDefaults();
  static DatabaseLocations current();
  static void setForTesting(std::optional<DatabaseLocations> locations);
};

// The seed question bank shipped with the app: pellbrook.db in the app's data
// folder, found from the running executable's folder (in the build tree as in
// an install under any prefix). Needs the QCoreApplication.
QString seedDatabasePath();

}  // namespace pellbrook
