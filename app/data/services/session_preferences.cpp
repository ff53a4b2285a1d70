/*
 * Keeps one process-wide preferences store, opened on demand unless one was installed first, and
 * checks a store for a cached user.
 */
#include "data/services/session_preferences.h"

#include "core/json/json.h"
#include "data/services/app_storage_paths.h"

namespace pellbrook {
namespace {
std::shared_ptr<PreferencesStore>& slot() {
  static std::shared_ptr<PreferencesStore> store;
  return store;
}
}  // namespace

std::shared_ptr<PreferencesStore> sessionPreferences() {
  auto& store = slot();
  if (!store) store = PreferencesStore::open(AppStoragePaths::writableDataDirectory());
  return store;
}

void setSessionPreferences(std::shared_ptr<PreferencesStore> store) { slot() = std::move(store); }

bool hasCachedUser(const PreferencesStore& preferences) {
  const auto text = preferences.getString(QStringLiteral("user_data"));
  if (!text || text->isEmpty()) return false;
  // With exceptions off, malformed text gives a discarded value, for which `is_object()` is false.
  const Json user = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
  return user.is_object();
}

}  // namespace pellbrook
