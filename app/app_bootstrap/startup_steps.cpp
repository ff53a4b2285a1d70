#include "app_bootstrap/startup_steps.h"

#include "data/services/storage_service.h"
#include "data/api/api_endpoint_config.h"

namespace pellbrook {

StartupSteps StartupSteps::defaults() {
  StartupSteps steps;
  steps.loadPreferences = []() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
    // The same store the static preference operations use.
    co_return StorageService::sharedPreferences();
  };
  // Filled by the user database bootstrap.
  steps.prepareUserDatabase = [](std::shared_ptr<PreferencesStore>) -> QCoro::Task<> { co_return; };
  steps.initializeApiEndpoint = []() -> QCoro::Task<> { co_await ApiEndpointConfig::initialize(); };
  return steps;
}

}  // namespace pellbrook
