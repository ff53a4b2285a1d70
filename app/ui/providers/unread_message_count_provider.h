#pragma once

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/api/services/api_service.h"

namespace pellbrook {

// The message endpoints on the shared client; tests point it at a server of their own.
inline const auto messageApiServiceProvider =
    apiServiceOnSharedClient<MessageApiService>("messageApiServiceProvider");

// The count of a reply to "/v1/notifications/unread-count": its `count` when
// the server said yes, else 0.
int readUnreadMessageCount(const Json& reply);

// How many of the signed-in user's messages are unread. Never fails: a refusal
// or any failure gives 0. Not polled; fresh only after an invalidation.
extern const state::FutureProvider<int> unreadMessageCountProvider;

}  // namespace pellbrook
