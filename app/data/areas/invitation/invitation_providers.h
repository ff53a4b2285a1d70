#pragma once

#include <memory>
#include <vector>

#include "core/state/provider.h"
#include "data/areas/invitation/invitation_service.h"

namespace pellbrook {

// One service for the life of the container.
extern const state::Provider<std::shared_ptr<InvitationService>> invitationServiceProvider;
// The signed-in user's link and the rules; "用户未登录" when nobody is signed
// in. Made again when another user signs in.
extern const state::FutureProvider<InvitationInfo> invitationInfoProvider;
// The records as they stand; invalidated after a claim.
extern const state::FutureProvider<std::vector<InvitationRecord>> invitationHistoryProvider;

}  // namespace pellbrook
