#include "app_bootstrap/startup_steps.h"

#include "data/services/app_storage_paths.h"
#include "data/services/database/user_database_bootstrap.h"

namespace pellbrook {

StartupSteps StartupSteps::defaults() {
  StartupSteps steps;
  steps.loadPreferences = []() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
    co_return PreferencesStore::open(AppStoragePaths::writableDataDirectory());
  };
  steps.prepareUserDatabase = &UserDatabaseBootstrap::prepareLegacyCompatibility;
  // Filled by the API endpoint configuration.
  steps.initializeApiEndpoint = []() -> QCoro::Task<> { co_return; };
  return steps;
}

}  // namespace pellbrook
