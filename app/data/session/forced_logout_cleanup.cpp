/*
 * Ends a session whose forced logout is pending: the current user's session is invalidated, then
 * the auth state is reset. The reset also follows an invalidation that threw a std::exception, so
 * a failed clean-up does not leave the state at willLogout.
 */
#include "data/session/forced_logout_cleanup.h"

#include <exception>
#include <memory>

#include "core/async/launch.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {

void finishPendingForcedLogout(state::Container& container) {
  auto auth = container.read(authStateProvider);
  if (auth->state().status != AuthStatus::willLogout) return;
  auto user = container.read(currentUserProvider);
  // The launched task must not prolong the notifier's life; if it is gone by then, the reset is
  // skipped.
  std::weak_ptr<AuthStateNotifier> weakAuth = auth;
  launch(finishExpiredSessionCleanup(user->invalidateSession(),
                                     [weakAuth] {
                                       if (auto a = weakAuth.lock()) a->reset();
                                     }),
         QStringLiteral("清理失效登录状态"));
}

QCoro::Task<> finishExpiredSessionCleanup(QCoro::Task<> invalidation, std::function<void()> reset) {
  try {
    co_await std::move(invalidation);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("清理失效登录状态失败: ") + QString::fromUtf8(e.what()));
  }
  if (reset) reset();
}

}  // namespace pellbrook
