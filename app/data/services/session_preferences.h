#pragma once

#include <memory>

#include "core/platform/preferences_store.h"

namespace pellbrook {

// The preferences store that the session services (token store fallback,
// legacy session, API client) read outside any provider container. The
// start-up sequence installs the store it loaded; until then the store of the
// data folder is opened on first use.
std::shared_ptr<PreferencesStore> sessionPreferences();
void setSessionPreferences(std::shared_ptr<PreferencesStore> store);

// Whether the preferences hold a cached signed-in user ("user_data": a
// non-empty JSON object text).
bool hasCachedUser(const PreferencesStore& preferences);

}  // namespace pellbrook
