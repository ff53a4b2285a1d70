#include "data/session/current_user_provider.h"

#include <QPromise>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "data/storage/app_session.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_internal.h"

// Sign-out: asked for by the user (the server is told, then a guest content
// session is opened), or after the server ended the session (no server call).

namespace pellbrook {

using namespace current_user_internal;

// Requests that carry the session's token wait at their start from here until
// release (or until the hold goes): the stored credentials are changing hands.
class SessionRequestHold {
 public:
  explicit SessionRequestHold(AuthService& service) {
    promise_.start();
    launch(service.holdRequestsUntil(promise_.future()), QStringLiteral("登录凭据切换"));
  }
  ~SessionRequestHold() { release(); }
  SessionRequestHold(const SessionRequestHold&) = delete;
  SessionRequestHold& operator=(const SessionRequestHold&) = delete;

  void release() {
    if (released_) return;
    released_ = true;
    promise_.finish();
  }

 private:
  QPromise<void> promise_;
  bool released_ = false;
};

namespace {

// The cached user and the stored legacy session token go, and the legacy
// token this run holds in memory with them.
QCoro::Task<> clearCachedSession() {
  co_await StorageService::clearAll();
  AppSession::instance().clear();
}

// Analytics is told beside the rest of a sign-out: nothing waits for it.
QCoro::Task<> signOffAnalytics(std::shared_ptr<UserSessionAnalytics> analytics, std::chrono::milliseconds limit,
                               QString prefix) {
  log(prefix + QStringLiteral("执行 Analytics signOff()"));
  try {
    auto call = withTimeout(analytics->signOff(), limit, QStringLiteral("Analytics signOff"));
    co_await std::move(call);
    log(prefix + QStringLiteral("Analytics 已登出"));
  } catch (const TimeoutError&) {
    log(prefix + QStringLiteral("Analytics signOff 超时，继续执行"));
  } catch (const std::exception& e) {
    log(prefix + QStringLiteral("Analytics signOff 失败: ") + errorText(e));
  }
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
  auto service = authService();
  QCoro::Task<> serverLogout = service->logout();
  log(QStringLiteral("🚪 [UserProvider] 已向后端发出 logout 请求"));
  // From here until the guest session is stored, requests wait for it: none
  // goes out without a token, and none opens a guest session of its own.
  auto hold = std::make_shared<SessionRequestHold>(*service);

  co_await clearCachedSession();
  log(QStringLiteral("🚪 [UserProvider] 已清除本地存储"));
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  log(QStringLiteral("🚪 [UserProvider] 已清除正式账号 Token，并记录明确退出"));
  if (!alive) co_return;
  setGuestSession(false);
  // Whose data is shown changes once the guest session is stored (or could
  // not be opened): what is fetched then goes with its token, never with the
  // ended one or with none.
  launch(finishLogoutInBackground(userId, epoch, std::move(serverLogout), std::move(hold)), QStringLiteral("退出收尾"));
  log(QStringLiteral("🚪 [UserProvider] 退出收尾任务已转入后台"));
}

QCoro::Task<> CurrentUserNotifier::finishLogoutInBackground(QString userId, int epoch, QCoro::Task<> serverLogout,
                                                            std::shared_ptr<SessionRequestHold> hold) {
  auto alive = guardOf(this);
  auto analytics = collaborators_.analytics;
  auto signingOff = signOffAnalytics(analytics, collaborators_.analyticsTimeout, QStringLiteral("🚪 [UserProvider] 后台"));
  try {
    auto finishing = openGuestSessionAfterLogout(std::move(userId), epoch, std::move(serverLogout));
    co_await std::move(finishing);
  } catch (const std::exception& e) {
    log(QStringLiteral("🚪 [UserProvider] 退出收尾失败: ") + errorText(e));
  }
  hold->release();
  if (alive) {
    if (signingOutEpoch_ == epoch) signingOutEpoch_.reset();
    credentialsCleared(epoch);
  }
  co_await std::move(signingOff);
}

QCoro::Task<> CurrentUserNotifier::openGuestSessionAfterLogout(QString userId, int epoch, QCoro::Task<> serverLogout) {
  auto alive = guardOf(this);
  if (!isSessionEpochActive(epoch, QStringLiteral("logout background start"))) co_return;
  log(QStringLiteral("🚪 [UserProvider] 后台退出收尾开始, user=%1, epoch=%2").arg(orNull(userId)).arg(epoch));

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
  // Requests wait until the ended session is cleared: one that opened a
  // guest session meanwhile would lose it to the clean-up, and the next
  // would open another.
  SessionRequestHold hold(*authService());
  setState(std::nullopt);
  auto signingOff = signOffAnalytics(collaborators_.analytics, collaborators_.analyticsTimeout,
                                     QStringLiteral("🚪 [UserProvider] "));
  // The clean-up touches only the stores: it runs even if this holder went away.
  co_await clearCachedSession();
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  hold.release();
  if (alive) {
    if (signingOutEpoch_ == epoch) signingOutEpoch_.reset();
    setGuestSession(false);
    credentialsCleared(epoch);
  }
  co_await std::move(signingOff);
}

}  // namespace pellbrook
