#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/state/provider.h"

namespace pellbrook {

// Whose server data the app may show: the user whose credentials the session
// holds, none in a guest or signed-out session (CurrentUserNotifier's
// sessionOwner). It tells its watchers only when that changes (a sign-in, a
// sign-out, another account), and only once the new credentials are in place,
// not when something else of the user changes (gold, nickname).
class UserDataOwnerNotifier : public QObject {
  Q_OBJECT
 public:
  // Follows the session owner of `ref`'s container.
  explicit UserDataOwnerNotifier(std::shared_ptr<state::Ref> ref);
  // A fixed owner (tests that sign nobody in); setUserId switches it.
  explicit UserDataOwnerNotifier(std::optional<QString> userId) : userId_(std::move(userId)) {}

  const std::optional<QString>& userId() const { return userId_; }
  void setUserId(const std::optional<QString>& userId);

 signals:
  void changed();

 private:
  std::optional<QString> userId_;
};

extern const state::NotifierProvider<UserDataOwnerNotifier> userDataOwnerProvider;

// The rule for every provider that holds server data of a user (statistics,
// attempt lists, favourites, history): its recipe starts with this call. Its
// value is then dropped when another user signs in or the user signs out, and
// fetched again, at once while a page listens to it, else on its next read.
inline void belongsToSignedInUser(state::Ref& ref) { ref.watch(userDataOwnerProvider); }

}  // namespace pellbrook
