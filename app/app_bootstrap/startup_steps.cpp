#include "app_bootstrap/startup_steps.h"

#include "data/api/api_endpoint_config.h"
#include "data/services/app_storage_paths.h"

namespace pellbrook {

StartupSteps StartupSteps::defaults() {
  StartupSteps steps;
  steps.loadPreferences = []() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
    co_return PreferencesStore::open(AppStoragePaths::writableDataDirectory());
  };
  // Filled by the user database bootstrap.
  steps.prepareUserDatabase = [](std::shared_ptr<PreferencesStore>) -> QCoro::Task<> { co_return; };
  steps.initializeApiEndpoint = []() -> QCoro::Task<> { co_await ApiEndpointConfig::initialize(); };
  return steps;
}

}  // namespace pellbrook
