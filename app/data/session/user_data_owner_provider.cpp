/*
 * Mirrors the session owner of the current user and emits changed only when the id differs from
 * the one held.
 */
#include "data/session/user_data_owner_provider.h"

#include <QPointer>

#include "data/session/current_user_provider.h"

namespace pellbrook {

UserDataOwnerNotifier::UserDataOwnerNotifier(std::shared_ptr<state::Ref> ref)
    : userId_(ref->read(currentUserProvider)->sessionOwner()) {
  // The listener may fire after this notifier is destroyed; the QPointer then reads null and the
  // update is dropped.
  QPointer<UserDataOwnerNotifier> self(this);
  ref->listen(currentUserProvider, [self](const std::shared_ptr<CurrentUserNotifier>& user) {
    if (self) self->setUserId(user->sessionOwner());
  });
}

void UserDataOwnerNotifier::setUserId(const std::optional<QString>& userId) {
  if (userId == userId_) return;
  userId_ = userId;
  emit changed();
}

const state::NotifierProvider<UserDataOwnerNotifier> userDataOwnerProvider(
    [](state::Ref& ref) { return std::make_shared<UserDataOwnerNotifier>(ref.shared()); },
    QStringLiteral("userDataOwnerProvider"));

}  // namespace pellbrook
