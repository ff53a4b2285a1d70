#pragma once

#include <optional>

#include "data/models/user_model.h"

namespace pellbrook {

// Whether the session is a member's own account, the one the account pages
// (settings, profile) offer their account actions to: not a guest session
// (which holds a user record too), and a user with a nickname.
bool isFormalAccount(const std::optional<User>& user, bool guestSession);

}  // namespace pellbrook
