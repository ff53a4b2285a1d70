#pragma once

#include <QObject>

#include <optional>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/platform/preferences_store.h"
#include "core/state/provider.h"

namespace pellbrook {

// Holds the signed-in user (the cached user JSON until the full account model
// arrives); restores the cached user when it is created.
class CurrentUserNotifier : public QObject {
  Q_OBJECT
 public:
  explicit CurrentUserNotifier(std::shared_ptr<PreferencesStore> preferences);

  const std::optional<Json>& state() const { return user_; }
  bool signedIn() const { return user_.has_value(); }

  // Drops the local session: the user and its cache.
  QCoro::Task<> invalidateSession();

 signals:
  void changed();

 private:
  std::shared_ptr<PreferencesStore> preferences_;
  std::optional<Json> user_;
};

extern const state::NotifierProvider<CurrentUserNotifier> currentUserProvider;

}  // namespace pellbrook
