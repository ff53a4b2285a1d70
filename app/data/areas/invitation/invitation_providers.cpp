/*
 * Connects the invitation service to the state container: one provider makes the service, and two
 * future providers watch it and load the info and the history from it.
 */
#include "data/areas/invitation/invitation_providers.h"

#include "core/async/holding.h"
#include "core/errors/app_error.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {
namespace {

// Throwing inside a coroutine makes the error arrive through the task, like a failed load, and not
// from the provider's create function.
QCoro::Task<InvitationInfo> signedOutInfo() {
  throw ServiceError(QStringLiteral("用户未登录"));
  // Never reached, but without a co_return this would not be a coroutine.
  co_return InvitationInfo{};
}

}  // namespace

// The function itself is passed, not its result, so the host is read anew for each link.
const state::Provider<std::shared_ptr<InvitationService>> invitationServiceProvider(
    [](state::Ref&) { return std::make_shared<InvitationService>(currentApiHost); },
    QStringLiteral("invitationServiceProvider"));

const state::FutureProvider<InvitationInfo> invitationInfoProvider(
    [](state::Ref& ref) -> QCoro::Task<InvitationInfo> {
      auto service = ref.watch(invitationServiceProvider);
      // The owner changes with the signed-in user only (not with gold or a nickname).
      const std::optional<QString> userId = ref.watch(userDataOwnerProvider)->userId();
      if (!userId) return signedOutInfo();
      // The service's coroutine uses its members after a delay, so the service is handed over with
      // the task.
      return holding(service, service->getInvitationInfo(*userId));
    },
    QStringLiteral("invitationInfoProvider"));

const state::FutureProvider<std::vector<InvitationRecord>> invitationHistoryProvider(
    [](state::Ref& ref) -> QCoro::Task<std::vector<InvitationRecord>> {
      auto service = ref.watch(invitationServiceProvider);
      return holding(service, service->getInvitationHistory());
    },
    QStringLiteral("invitationHistoryProvider"));

}  // namespace pellbrook
