/*
 * Chooses between an analytics sign-in and sign-off from the stored guest flag and the user's id,
 * and runs the chosen call under a time limit. postLoginAnalytics wraps this for a sign-in that
 * has an epoch; the epoch is optional for other callers. Guard and epoch are checked again once
 * the flag is read, and standard exceptions end as log lines.
 */
#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_internal.h"

// The analytics profile follows the signed-in user: signed in for an account,
// signed off for a guest or nobody. A slow or failing report never holds up or
// fails a sign-in.

namespace pellbrook {

using namespace current_user_internal;

QCoro::Task<> CurrentUserNotifier::postLoginAnalytics(User user, int epoch, QString label) {
  auto alive = guardOf(this);
  co_await syncAnalyticsUserSession(user, epoch, label);
  if (!alive) co_return;
  // Marks the end of the attempt, not a delivered report: timeouts, failures and an outdated epoch
  // all return normally from the call above.
  log(QStringLiteral("🪪 [UserProvider] 登录后 Analytics 同步完成, user=%1, provider=%2").arg(user.id, label));
}

QCoro::Task<> CurrentUserNotifier::syncAnalyticsUserSession(User user, std::optional<int> expectedEpoch,
                                                            QString provider) {
  auto alive = guardOf(this);
  // Service and limit are copied before the first wait, so the report itself does not reach
  // through the notifier.
  auto analytics = collaborators_.analytics;
  const auto limit = collaborators_.analyticsTimeout;
  try {
    if (!isSessionEpochActive(expectedEpoch, QStringLiteral("analytics start"))) co_return;
    const bool guest = co_await SecureStorageService::isGuest();
    // The guard must be tested first: the short circuit keeps isSessionEpochActive from running on
    // a destroyed notifier.
    if (!alive || !isSessionEpochActive(expectedEpoch, QStringLiteral("analytics after guest flag"))) co_return;
    // An account with an empty id is signed off just like a guest.
    if (!guest && !user.id.isEmpty()) {
      log(QStringLiteral("📊 [UserProvider] 准备执行 Analytics signIn, user=%1, provider=%2").arg(user.id, provider));
      try {
        auto call = withTimeout(analytics->signIn(user.id, provider), limit, QStringLiteral("Analytics signIn"));
        co_await std::move(call);
        log(QStringLiteral("📊 [UserProvider] Analytics signIn 完成"));
      } catch (const TimeoutError&) {
        log(QStringLiteral("📊 [UserProvider] Analytics signIn 超时，忽略"));
      } catch (const std::exception& e) {
        log(QStringLiteral("📊 [UserProvider] Analytics signIn 失败: ") + errorText(e));
      }
    } else {
      log(QStringLiteral("📊 [UserProvider] 准备执行 Analytics signOff, provider=") + provider);
      try {
        auto call = withTimeout(analytics->signOff(), limit, QStringLiteral("Analytics signOff"));
        co_await std::move(call);
        log(QStringLiteral("📊 [UserProvider] Analytics signOff 完成"));
      } catch (const TimeoutError&) {
        log(QStringLiteral("📊 [UserProvider] Analytics signOff 超时，忽略"));
      } catch (const std::exception& e) {
        log(QStringLiteral("📊 [UserProvider] Analytics signOff 失败: ") + errorText(e));
      }
    }
  } catch (const std::exception& e) {
    log(QStringLiteral("📊 [UserProvider] Analytics 同步失败: ") + errorText(e));
  }
}

}  // namespace pellbrook
