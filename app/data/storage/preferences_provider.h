#pragma once

#include <memory>

#include "core/platform/preferences_store.h"
#include "core/state/provider.h"

namespace pellbrook {

// The loaded preferences store. It has no value of its own: the bootstrap
// overrides it in every container with the store the start-up sequence loaded.
inline const state::Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider(
    [](state::Ref&) -> std::shared_ptr<PreferencesStore> {
      throw std::logic_error(
          "sharedPreferencesProvider: the preferences must be supplied by the start-up sequence");
    },
    QStringLiteral("sharedPreferencesProvider"));

}  // namespace pellbrook
