#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/preferences_store.h"

namespace pellbrook {

// The preparation steps the start-up host runs before anything is shown, in
// this order. Tests replace them to script failures.
struct StartupSteps {
  // Loads the preferences store. A failure fails the start-up (retry button).
  std::function<QCoro::Task<std::shared_ptr<PreferencesStore>>()> loadPreferences;
  // Makes sure the user database is ready and carries a legacy theme over into
  // the preferences. A failure is only logged.
  std::function<QCoro::Task<>(std::shared_ptr<PreferencesStore>)> prepareUserDatabase;
  // Resolves and fixes the API base URL. A failure fails the start-up.
  std::function<QCoro::Task<>()> initializeApiEndpoint;

  static StartupSteps defaults();
};

}  // namespace pellbrook
