/*
 * Both changes store the new state before emitting, so a listener that reads state() sees it.
 */
#include "data/session/auth_state_provider.h"

namespace pellbrook {

void AuthStateNotifier::reset() {
  state_ = AuthStateModel{};
  emit changed();
}

void AuthStateNotifier::enterWillLogout(const QString& reason) {
  state_ = state_.copyWith(AuthStatus::willLogout, reason);
  emit changed();
}

}  // namespace pellbrook
