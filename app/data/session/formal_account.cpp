/*
 * Accepts a non-guest user whose nickname holds more than whitespace.
 */
#include "data/session/formal_account.h"


namespace pellbrook {

bool isFormalAccount(const std::optional<User>& user, bool guestSession) {
  return !guestSession && user && !user->nickname.trimmed().isEmpty();
}

}  // namespace pellbrook
