/*
 * Binds the start-up steps to the real storage, database and endpoint code. Filling the struct
 * runs none of them; each starts when the host calls it.
 */
#include "app_bootstrap/startup_steps.h"

#include "data/api/api_endpoint_config.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/storage_service.h"

namespace pellbrook {

StartupSteps StartupSteps::defaults() {
  StartupSteps steps;
  steps.loadPreferences = []() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
    // The same store the static preference operations use.
    co_return StorageService::sharedPreferences();
  };
  steps.prepareUserDatabase = &UserDatabaseBootstrap::prepareLegacyCompatibility;
  steps.initializeApiEndpoint = []() -> QCoro::Task<> { co_await ApiEndpointConfig::initialize(); };
  return steps;
}

}  // namespace pellbrook
