/*
 * Redirects the app's storage while the object lives by changing two process-wide settings,
 * LOCALAPPDATA and the database locations. The destructor clears the location override and does
 * not bring back an earlier one, so two objects must not overlap.
 */
#include "support/temp_data_folder.h"

#include "data/storage/app_storage_paths.h"
#include "data/storage/database/database_locations.h"

namespace pellbrook::test {

TempDataFolder::TempDataFolder()
    : previous_(qgetenv("LOCALAPPDATA")), hadPrevious_(qEnvironmentVariableIsSet("LOCALAPPDATA")) {
  qputenv("LOCALAPPDATA", dir_.path().toUtf8());
  DatabaseLocations locations = DatabaseLocations::platformDefaults();
  locations.documentsFolder = [dir = dir_.filePath(QStringLiteral("documents"))] { return dir; };
  locations.supportFolder = [dir = dir_.filePath(QStringLiteral("support"))] { return dir; };
  locations.databasesFolder = [dir = dir_.filePath(QStringLiteral("databases"))] { return dir; };
  DatabaseLocations::setForTesting(std::move(locations));
}

TempDataFolder::~TempDataFolder() {
  DatabaseLocations::setForTesting(std::nullopt);
  // qgetenv gives an empty value for an unset variable too, so the flag decides between restoring
  // and unsetting.
  if (hadPrevious_) {
    qputenv("LOCALAPPDATA", previous_);
  } else {
    qunsetenv("LOCALAPPDATA");
  }
}

QString TempDataFolder::dataFolder() const { return AppStoragePaths::writableDataDirectory(); }

std::shared_ptr<PreferencesStore> TempDataFolder::openPreferences() const {
  return PreferencesStore::open(dataFolder());
}

}  // namespace pellbrook::test
