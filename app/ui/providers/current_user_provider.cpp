#include "ui/providers/current_user_provider.h"

#include "data/providers/preferences_provider.h"

namespace pellbrook {
namespace {
const QString kUserKey = QStringLiteral("user_data");
}

const state::NotifierProvider<CurrentUserNotifier> currentUserProvider(
    [](state::Ref& ref) {
      return std::make_shared<CurrentUserNotifier>(ref.watch(sharedPreferencesProvider));
    },
    QStringLiteral("currentUserProvider"));

CurrentUserNotifier::CurrentUserNotifier(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {
  if (const auto text = preferences_->getString(kUserKey); text && !text->isEmpty()) {
    Json parsed = Json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_object()) user_ = std::move(parsed);
  }
}

QCoro::Task<> CurrentUserNotifier::invalidateSession() {
  user_.reset();
  preferences_->remove(kUserKey);
  emit changed();
  co_return;
}

}  // namespace pellbrook
