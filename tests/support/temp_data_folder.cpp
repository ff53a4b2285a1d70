#include "support/temp_data_folder.h"

#include "data/services/app_storage_paths.h"

namespace pellbrook::test {

TempDataFolder::TempDataFolder()
    : previous_(qgetenv("LOCALAPPDATA")), hadPrevious_(qEnvironmentVariableIsSet("LOCALAPPDATA")) {
  qputenv("LOCALAPPDATA", dir_.path().toUtf8());
}

TempDataFolder::~TempDataFolder() {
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
