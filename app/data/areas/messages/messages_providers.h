#pragma once

#include "core/state/provider.h"

namespace pellbrook {

// How many of the signed-in user's messages are unread. Never fails: a refusal
// or any failure gives 0. Not polled; fresh only after an invalidation.
extern const state::FutureProvider<int> unreadMessageCountProvider;

}  // namespace pellbrook
