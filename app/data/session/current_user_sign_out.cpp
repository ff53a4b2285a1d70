#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "data/services/app_session.h"
#include "data/services/auth_service.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"
#include "data/session/current_user_internal.h"

// Sign-out: asked for by the user (the server is told, then a guest content
// session is opened), or after the server ended the session (no server call).

namespace pellbrook {

using namespace current_user_internal;

namespace {

// The cached user and the stored legacy session token go, and the legacy
// token this run holds in memory with them.
QCoro::Task<> clearCachedSession() {
  co_await StorageService::clearAll();
  AppSession::instance().clear();
}

}  // namespace

QCoro::Task<> CurrentUserNotifier::logout() {
  auto alive = guardOf(this);
  const int epoch = beginSessionEpoch(QStringLiteral("logout start"));
  signingOutEpoch_ = epoch;
  log(QStringLiteral("🚪 [UserProvider] 开始退出登录..."));
  const QString userId = user_ ? user_->id : QString();
  log(QStringLiteral("🚪 [UserProvider] 当前用户: ") + orNull(userId));
  setState(std::nullopt);
  log(QStringLiteral("🚪 [UserProvider] 内存中的用户状态已清空"));

  // The server can only end the session it is told about. The request is
  // started before the clean-up below: it reads the stored token on its way
  // out, and the secure store runs accesses in the order they were asked for,
  // so it still carries the session's token. Its reply is awaited in the
  // background.
  QCoro::Task<> serverLogout = authService()->logout();
  log(QStringLiteral("🚪 [UserProvider] 已向后端发出 logout 请求"));

  co_await clearCachedSession();
  log(QStringLiteral("🚪 [UserProvider] 已清除本地存储"));
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  log(QStringLiteral("🚪 [UserProvider] 已清除正式账号 Token，并记录明确退出"));
  if (!alive) co_return;
  setGuestSession(false);
  // Whose data is shown changes once the guest session is stored (or could
  // not be opened): what is fetched then goes with its token, never with the
  // ended one or with none.
  launch(finishLogoutInBackground(userId, epoch, std::move(serverLogout)), QStringLiteral("退出收尾"));
  log(QStringLiteral("🚪 [UserProvider] 退出收尾任务已转入后台"));
}

QCoro::Task<> CurrentUserNotifier::finishLogoutInBackground(QString userId, int epoch, QCoro::Task<> serverLogout) {
  auto alive = guardOf(this);
  auto finishing = openGuestSessionAfterLogout(std::move(userId), epoch, std::move(serverLogout));
  co_await std::move(finishing);
  if (!alive) co_return;
  if (signingOutEpoch_ == epoch) signingOutEpoch_.reset();
  credentialsCleared(epoch);
}

QCoro::Task<> CurrentUserNotifier::openGuestSessionAfterLogout(QString userId, int epoch, QCoro::Task<> serverLogout) {
  auto alive = guardOf(this);
  auto analytics = collaborators_.analytics;
  if (!isSessionEpochActive(epoch, QStringLiteral("logout background start"))) co_return;
  log(QStringLiteral("🚪 [UserProvider] 后台退出收尾开始, user=%1, epoch=%2").arg(orNull(userId)).arg(epoch));
  log(QStringLiteral("🚪 [UserProvider] 后台执行 Analytics signOff()"));
  try {
    auto call = withTimeout(analytics->signOff(), collaborators_.analyticsTimeout, QStringLiteral("Analytics signOff"));
    co_await std::move(call);
    log(QStringLiteral("🚪 [UserProvider] 后台 Analytics 已登出"));
  } catch (const TimeoutError&) {
    log(QStringLiteral("🚪 [UserProvider] 后台 Analytics signOff 超时，继续执行"));
  } catch (const std::exception& e) {
    log(QStringLiteral("🚪 [UserProvider] 后台 Analytics signOff 失败: ") + errorText(e));
  }
  if (!alive || !isSessionEpochActive(epoch, QStringLiteral("logout before api"))) co_return;

  log(QStringLiteral("🚪 [UserProvider] 后台等待后端 logout 接口"));
  try {
    co_await std::move(serverLogout);
    log(QStringLiteral("🚪 [UserProvider] 后台已通知后端退出"));
  } catch (const std::exception& e) {
    log(QStringLiteral("🚪 [UserProvider] 后台后端退出失败: ") + errorText(e));
  }
  if (!alive) co_return;
  if (!isSessionEpochActive(epoch, QStringLiteral("logout before guest login"))) {
    // The server logout clears the cached user once more on its way out; a
    // sign-in that committed meanwhile keeps its cache.
    if (user_) co_await collaborators_.saveUser(*user_);
    co_return;
  }
  log(QStringLiteral("🚪 [UserProvider] 后台建立匿名内容会话..."));
  try {
    auto guest = withTimeout(authService()->guestLogin(), collaborators_.guestSessionTimeout,
                             QStringLiteral("guest login"));
    const Json reply = co_await std::move(guest);
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("logout after guest auth"))) co_return;
    co_await persistAuthSession(reply, QStringLiteral("GUEST"), /*isGuest=*/true);
    log(QStringLiteral("🚪 [UserProvider] 匿名内容会话已建立，界面保持未登录"));
  } catch (const TimeoutError&) {
    log(QStringLiteral("🚪 [UserProvider] 匿名内容会话建立超时，界面保持未登录"));
  } catch (const std::exception& e) {
    log(QStringLiteral("🚪 [UserProvider] 匿名内容会话建立失败: ") + errorText(e));
  }
  if (!alive) co_return;

  const auto access = co_await SecureStorageService::getAccessToken();
  const auto refresh = co_await SecureStorageService::getRefreshToken();
  const auto cached = co_await StorageService::loadUser();
  if (!alive) co_return;
  log(QStringLiteral("🚪 [UserProvider] 后台退出完成，token状态: access=%1, refresh=%2, cachedUser=%3")
          .arg(presence(access, "null"), presence(refresh, "null"), cached ? orNull(cached->id) : QStringLiteral("null")));
}

QCoro::Task<> CurrentUserNotifier::invalidateSession() {
  auto alive = guardOf(this);
  const int epoch = beginSessionEpoch(QStringLiteral("invalidate session"));
  signingOutEpoch_ = epoch;
  log(QStringLiteral("🚪 [UserProvider] 会话失效，清理本地登录态"));
  setState(std::nullopt);
  auto analytics = collaborators_.analytics;
  try {
    auto call = withTimeout(analytics->signOff(), collaborators_.analyticsTimeout, QStringLiteral("Analytics signOff"));
    co_await std::move(call);
  } catch (const TimeoutError&) {
    log(QStringLiteral("🚪 [UserProvider] Analytics signOff 超时，继续清理登录态"));
  } catch (const std::exception& e) {
    log(QStringLiteral("🚪 [UserProvider] Analytics signOff 失败: ") + errorText(e));
  }
  // The clean-up touches only the stores: it runs even if this holder went away.
  co_await clearCachedSession();
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  if (!alive) co_return;
  if (signingOutEpoch_ == epoch) signingOutEpoch_.reset();
  setGuestSession(false);
  credentialsCleared(epoch);
}

}  // namespace pellbrook
