#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "core/state/provider.h"
#include "data/session/auth_state_model.h"

namespace pellbrook {

// Holds the pending forced logout. Every call replaces the state and tells the
// listeners, also when the status does not change.
class AuthStateNotifier : public QObject {
  Q_OBJECT
 public:
  const AuthStateModel& state() const { return state_; }
  void reset();
  void enterWillLogout(const QString& reason);

 signals:
  void changed();

 private:
  AuthStateModel state_;
};

inline const state::NotifierProvider<AuthStateNotifier> authStateProvider(
    [](state::Ref&) { return std::make_shared<AuthStateNotifier>(); },
    QStringLiteral("authStateProvider"));

// Raises a forced logout in `ref`'s container (nothing once that provider is gone).
inline std::function<void(const QString& reason)> forcedLogoutInto(state::Ref& ref) {
  std::weak_ptr<state::Ref> owner = ref.shared();
  return [owner](const QString& reason) {
    if (auto r = owner.lock(); r && r->mounted()) r->read(authStateProvider)->enterWillLogout(reason);
  };
}

}  // namespace pellbrook
