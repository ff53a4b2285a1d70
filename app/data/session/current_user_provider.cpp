#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/auth/vendor_login.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/services/app_session.h"
#include "data/services/auth_service.h"
#include "data/services/external_login_coordinator.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"
#include "data/services/wechat_config_service.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

void log(const QString& line) { LogUtils::log(line); }

QString orNull(const QString& text) { return text.isEmpty() ? QStringLiteral("null") : text; }

QString presence(const std::optional<QString>& value, const char* missing) {
  return value && !value->isEmpty() ? QStringLiteral("exists") : QString::fromLatin1(missing);
}

// Present, not null, not blank and not the text "null"; the trimmed text.
QString readRequiredString(const Json& reply, const char* key, const QString& message) {
  const QString text = lenientText(reply, key).value_or(QString()).trimmed();
  if (text.isEmpty() || text.toLower() == QLatin1String("null")) throw ServiceError(message);
  return text;
}

// "ver": a number gives its integer part, a text is read as a decimal integer.
qint64 readRequiredInt(const Json& reply, const QString& message) {
  const Json* ver = presentField(reply, "ver");
  const std::optional<qint64> value = ver ? lenientInteger(*ver) : std::nullopt;
  if (!value) throw ServiceError(message);
  return *value;
}

}  // namespace

CurrentUserNotifier::Collaborators CurrentUserNotifier::Collaborators::defaults() {
  Collaborators c;
  c.initAppSession = [] { return pellbrook::initAppSession(); };
  c.saveUser = [](User user) { return StorageService::saveUser(std::move(user)); };
  return c;
}

const state::NotifierProvider<CurrentUserNotifier> currentUserProvider(
    [](state::Ref& ref) { return std::make_shared<CurrentUserNotifier>(ref.shared()); },
    QStringLiteral("currentUserProvider"));

CurrentUserNotifier::CurrentUserNotifier(std::shared_ptr<state::Ref> ref, Collaborators collaborators)
    : ref_(std::move(ref)), collaborators_(std::move(collaborators)) {
  if (!collaborators_.analytics) collaborators_.analytics = ref_->read(userSessionAnalyticsProvider);
  launch(loadUserFromStorage(), QStringLiteral("加载用户"));
}

// ---- epochs ----

int CurrentUserNotifier::beginSessionEpoch(const QString& reason) {
  ++sessionEpoch_;
  log(QStringLiteral("🧭 [UserProvider] 会话版本更新: epoch=%1, reason=%2").arg(sessionEpoch_).arg(reason));
  return sessionEpoch_;
}

bool CurrentUserNotifier::isSessionEpochActive(std::optional<int> expectedEpoch, const QString& stage) {
  if (!expectedEpoch || *expectedEpoch == sessionEpoch_) return true;
  log(QStringLiteral("⏭️ [UserProvider] 跳过过期任务: stage=%1, expectedEpoch=%2, currentEpoch=%3")
          .arg(stage)
          .arg(*expectedEpoch)
          .arg(sessionEpoch_));
  return false;
}

std::shared_ptr<AuthService> CurrentUserNotifier::authService() { return ref_->read(authServiceProvider); }

void CurrentUserNotifier::setState(std::optional<User> user) {
  // A user is committed only once the session holds their credentials.
  if (user) sessionOwner_ = user->id;
  user_ = std::move(user);
  emit changed();
}

void CurrentUserNotifier::credentialsCleared(int epoch) {
  if (!sessionOwner_ || !isSessionEpochActive(epoch, QStringLiteral("credentials cleared"))) return;
  sessionOwner_.reset();
  emit changed();
}

// ---- start-up ----

// The restore ends however it went, also when a sign-in or sign-out overtook
// it: pages waiting on `restored()` must not wait forever.
QCoro::Task<> CurrentUserNotifier::loadUserFromStorage() {
  auto alive = guardOf(this);
  co_await restoreStoredUser();
  if (!alive) co_return;
  restored_ = true;
  emit changed();
}

// Takes part in the epochs as an observer: a sign-in or sign-out that begins
// while it runs wins, so a slow restore never brings back a user who signed
// out meanwhile.
QCoro::Task<> CurrentUserNotifier::restoreStoredUser() {
  auto alive = guardOf(this);
  const int epoch = sessionEpoch_;
  auto analytics = collaborators_.analytics;
  log(QStringLiteral("🔄 [UserProvider] 开始加载用户..."));
  try {
    co_await collaborators_.initAppSession();
    if (!alive) co_return;
    log(QStringLiteral("✅ [UserProvider] AppSession 初始化完成"));

    const auto access = co_await SecureStorageService::getAccessToken();
    const auto refresh = co_await SecureStorageService::getRefreshToken();
    const QString deviceId = co_await SecureStorageService::getDeviceId();
    if (!alive) co_return;
    log(QStringLiteral("🔑 [UserProvider] Token 状态: access=%1, refresh=%2, deviceId=%3")
            .arg(presence(access, "missing"), presence(refresh, "missing"),
                 deviceId.isEmpty() ? QStringLiteral("missing") : QStringLiteral("exists")));
    if (!isSessionEpochActive(epoch, QStringLiteral("load after tokens"))) co_return;

    const bool anyToken = (access && !access->isEmpty()) || (refresh && !refresh->isEmpty());
    // Awaited before the branches: g++ 12 frees a task awaited in an if condition too early.
    bool signedOut = false;
    if (anyToken) {
      auto readingSignedOut = SecureStorageService::isExplicitlySignedOut();
      signedOut = co_await std::move(readingSignedOut);
    }
    if (!anyToken) {
      log(QStringLiteral("⚠️ [UserProvider] 未找到有效认证信息，清理本地用户缓存"));
      co_await analytics->signOff();
      if (!alive || !isSessionEpochActive(epoch, QStringLiteral("load before clearing"))) co_return;
      co_await StorageService::clearUser();
      if (!alive) co_return;
      setState(std::nullopt);
    } else if (signedOut) {
      if (!alive) co_return;
      log(QStringLiteral("⏭️ [UserProvider] 明确退出状态，保留匿名内容会话但不恢复账号"));
      co_await analytics->signOff();
      if (!alive || !isSessionEpochActive(epoch, QStringLiteral("load before clearing"))) co_return;
      co_await StorageService::clearUser();
      if (!alive) co_return;
      setState(std::nullopt);
    } else {
      if (!alive) co_return;
      const auto cached = co_await StorageService::loadUser();
      if (!alive || !isSessionEpochActive(epoch, QStringLiteral("load after cached user"))) co_return;
      if (cached) {
        log(QStringLiteral("✅ [UserProvider] 从本地加载用户: ") + cached->id);
        setState(*cached);
        co_await syncAnalyticsUserSession(*cached, epoch);
        if (!alive) co_return;
        co_await refreshUser(epoch);
      } else {
        try {
          const User user = co_await authService()->getUserInfo();
          if (!alive || !isSessionEpochActive(epoch, QStringLiteral("load after getUserInfo"))) co_return;
          setState(user);
          co_await collaborators_.saveUser(user);
          if (!alive) co_return;
          co_await syncAnalyticsUserSession(user, epoch);
          if (!alive) co_return;
          log(QStringLiteral("✅ [UserProvider] 使用认证会话恢复用户信息"));
        } catch (const std::exception& e) {
          log(QStringLiteral("⚠️ [UserProvider] 本地没有用户数据，远程恢复失败: ") + errorText(e));
        }
      }
    }
  } catch (const std::exception& e) {
    // The app runs as signed out.
    log(QStringLiteral("⚠️ [UserProvider] 加载用户失败: ") + errorText(e));
  }
}

// ---- sign-in ----

QCoro::Task<> CurrentUserNotifier::persistAuthSession(Json reply, QString label, bool isGuest) {
  const QString prefix = label + QStringLiteral(" 登录失败: 缺少 ");
  const QString access = readRequiredString(reply, "access_token", prefix + QStringLiteral("access_token"));
  const QString refresh = readRequiredString(reply, "refresh_token", prefix + QStringLiteral("refresh_token"));
  const QString sid = readRequiredString(reply, "sid", prefix + QStringLiteral("sid"));
  const qint64 ver = readRequiredInt(reply, prefix + QStringLiteral("ver"));
  log(QStringLiteral("🔑 ") + label + QStringLiteral(" login - Saving authenticated session"));
  co_await SecureStorageService::saveAccessToken(access);
  co_await SecureStorageService::saveRefreshToken(refresh);
  co_await SecureStorageService::saveSid(sid);
  co_await SecureStorageService::saveVer(ver);
  co_await SecureStorageService::saveIsGuest(isGuest);
}

QCoro::Task<> CurrentUserNotifier::login(QString phone, QString password) {
  co_await signInByPhone(std::move(phone), std::move(password), /*bind=*/false);
}

QCoro::Task<> CurrentUserNotifier::bindPhone(QString phone, QString password) {
  co_await signInByPhone(std::move(phone), std::move(password), /*bind=*/true);
}

QCoro::Task<> CurrentUserNotifier::signInByPhone(QString phone, QString password, bool bind) {
  auto alive = guardOf(this);
  const QString what = bind ? QStringLiteral("PHONE bind") : QStringLiteral("PHONE login");
  const int epoch = beginSessionEpoch(what + QStringLiteral(" start"));
  const auto stage = [&](const char* name) { return what + QLatin1Char(' ') + QLatin1String(name); };
  std::exception_ptr failure;
  try {
    const QString deviceId = co_await SecureStorageService::getDeviceId();
    if (!alive) co_return;
    auto service = authService();
    Json reply;
    if (bind) {
      if (deviceId.isEmpty()) throw ServiceError(QStringLiteral("绑定手机号失败: 设备信息不可用"));
      reply = co_await service->bindPhone(deviceId, password, phone);
    } else {
      reply = co_await service->loginV2(phone, password, deviceId);
    }
    if (!alive || !isSessionEpochActive(epoch, stage("after auth"))) co_return;

    co_await persistAuthSession(reply, QStringLiteral("PHONE"));
    if (!alive || !isSessionEpochActive(epoch, stage("after persist"))) co_return;
    if (!bind) {
      const auto refresh = co_await SecureStorageService::getRefreshToken();
      if (!alive) co_return;
      log(QStringLiteral("🔑 Saved refresh token: ") + presence(refresh, "missing"));
    }

    const User user = co_await service->getUserInfo();
    if (!alive || !isSessionEpochActive(epoch, stage("after getUserInfo"))) co_return;
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive || !isSessionEpochActive(epoch, stage("after saveUser"))) co_return;
    schedulePostLoginWarmup(user, epoch, QStringLiteral("PHONE"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive && isSessionEpochActive(epoch, stage("error"))) setState(std::nullopt);
  std::rethrow_exception(failure);
}

void CurrentUserNotifier::schedulePostLoginWarmup(const User& user, int epoch, const QString& label) {
  log(QStringLiteral("🪪 [UserProvider] 安排登录后后台同步, user=%1, provider=%2, epoch=%3")
          .arg(user.id, label)
          .arg(epoch));
  launch(postLoginAnalytics(user, epoch, label), QStringLiteral("登录后 Analytics 同步"));
  launch(postLoginRefresh(user, epoch, label), QStringLiteral("登录后 refreshUser"));
}

QCoro::Task<> CurrentUserNotifier::postLoginAnalytics(User user, int epoch, QString label) {
  auto alive = guardOf(this);
  co_await syncAnalyticsUserSession(user, epoch, label);
  if (!alive) co_return;
  log(QStringLiteral("🪪 [UserProvider] 登录后 Analytics 同步完成, user=%1, provider=%2").arg(user.id, label));
}

QCoro::Task<> CurrentUserNotifier::postLoginRefresh(User user, int epoch, QString label) {
  auto alive = guardOf(this);
  log(QStringLiteral("🪪 [UserProvider] 登录后开始后台 refreshUser(), user=%1, provider=%2").arg(user.id, label));
  co_await refreshUser(epoch, /*syncAnalytics=*/false);
  if (!alive) co_return;
  log(QStringLiteral("🪪 [UserProvider] 登录后后台 refreshUser() 完成, user=%1, provider=%2").arg(user.id, label));
}

QCoro::Task<> CurrentUserNotifier::syncAnalyticsUserSession(User user, std::optional<int> expectedEpoch,
                                                            QString provider) {
  auto alive = guardOf(this);
  auto analytics = collaborators_.analytics;
  const auto limit = collaborators_.analyticsTimeout;
  try {
    if (!isSessionEpochActive(expectedEpoch, QStringLiteral("analytics start"))) co_return;
    const bool guest = co_await SecureStorageService::isGuest();
    if (!alive || !isSessionEpochActive(expectedEpoch, QStringLiteral("analytics after guest flag"))) co_return;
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

// ---- refresh ----

QCoro::Task<> CurrentUserNotifier::refreshUser(std::optional<int> expectedEpoch, bool syncAnalytics) {
  auto alive = guardOf(this);
  try {
    if (!isSessionEpochActive(expectedEpoch, QStringLiteral("refreshUser start"))) co_return;
    log(QStringLiteral("🔄 [UserProvider] refreshUser start"));
    const User user = co_await authService()->getUserInfo();
    if (!alive || !isSessionEpochActive(expectedEpoch, QStringLiteral("refreshUser after getUserInfo"))) co_return;
    log(QStringLiteral("🔄 [UserProvider] refreshUser getUserInfo 完成, user=") + user.id);
    if (!isSessionEpochActive(expectedEpoch, QStringLiteral("refreshUser before commit"))) co_return;
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive) co_return;
    if (syncAnalytics) {
      co_await syncAnalyticsUserSession(user, expectedEpoch);
      if (!alive) co_return;
    }
    log(QStringLiteral("🔄 [UserProvider] refreshUser 完成, user=") + user.id);
  } catch (const std::exception& e) {
    log(QStringLiteral("Failed to refresh user info: ") + friendlyErrorMessage(e));
  }
}

QCoro::Task<> CurrentUserNotifier::refreshGold() {
  auto alive = guardOf(this);
  if (!user_) {
    log(QStringLiteral("❌ [RefreshGold] 用户未登录，无法刷新金币"));
    throw ServiceError(QStringLiteral("用户未登录"));
  }
  try {
    log(QStringLiteral("🔄 [RefreshGold] 开始刷新用户金币..."));
    log(QStringLiteral("📱 [RefreshGold] 当前用户: %1, 当前金币: %2").arg(user_->nickname).arg(user_->gold));
    // A sign-in or sign-out while the read is under way owns the state now.
    const int epoch = sessionEpoch_;
    const User fresh = co_await authService()->getUserInfo();
    if (!alive) co_return;
    log(QStringLiteral("✅ [RefreshGold] 获取到最新金币: %1 (原金币: %2)")
            .arg(fresh.gold)
            .arg(user_ ? QString::number(user_->gold) : QStringLiteral("null")));
    if (!user_) {
      log(QStringLiteral("⚠️ [RefreshGold] state 为 null，跳过更新"));
      co_return;
    }
    if (!isSessionEpochActive(epoch, QStringLiteral("refreshGold before commit"))) co_return;
    const User merged = user_->copyWith({.nickname = fresh.nickname,
                                         .mobile = fresh.mobile,
                                         .avatarUrl = fresh.avatarUrl,
                                         .huaweiOpenId = fresh.huaweiOpenId,
                                         .huaweiUnionId = fresh.huaweiUnionId,
                                         .gold = fresh.gold});
    setState(merged);
    co_await collaborators_.saveUser(merged);
    if (!alive) co_return;
    log(QStringLiteral("💾 [RefreshGold] 金币已更新并保存到本地"));
  } catch (const std::exception& e) {
    log(QStringLiteral("❌ [RefreshGold] 刷新金币失败: ") + errorText(e));
    // C++ exceptions carry no stack; the error's own text above is all there is.
    log(QStringLiteral("📍 [RefreshGold] 堆栈: 不可用"));
  }
}

// ---- sign-out ----

QCoro::Task<> CurrentUserNotifier::logout() {
  auto alive = guardOf(this);
  const int epoch = beginSessionEpoch(QStringLiteral("logout start"));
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

  co_await StorageService::clearAll();
  log(QStringLiteral("🚪 [UserProvider] 已清除本地存储"));
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  log(QStringLiteral("🚪 [UserProvider] 已清除正式账号 Token，并记录明确退出"));
  if (!alive) co_return;
  credentialsCleared(epoch);
  launch(finishLogoutInBackground(userId, epoch, std::move(serverLogout)), QStringLiteral("退出收尾"));
  log(QStringLiteral("🚪 [UserProvider] 退出收尾任务已转入后台"));
}

QCoro::Task<> CurrentUserNotifier::finishLogoutInBackground(QString userId, int epoch, QCoro::Task<> serverLogout) {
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
  co_await StorageService::clearAll();
  co_await SecureStorageService::clearAuthAndMarkExplicitlySignedOut();
  if (alive) credentialsCleared(epoch);
}

// ---- outside identity services ----

QCoro::Task<std::optional<QString>> CurrentUserNotifier::loadWechatAppId() {
  auto config = ref_->read(wechatConfigServiceProvider);
  // A failed registration still leaves the configured app id.
  if (!config->registered()) co_await config->initialize();
  std::optional<QString> appId = config->wxAppId();
  co_return appId;
}

QCoro::Task<QString> CurrentUserNotifier::requiredDeviceId() {
  const QString deviceId = co_await SecureStorageService::getDeviceId();
  if (deviceId.isEmpty()) throw ServiceError(QStringLiteral("设备信息不可用，请重启应用后重试"));
  co_return deviceId;
}

QCoro::Task<> CurrentUserNotifier::wechatLogin(QString code) {
  auto alive = guardOf(this);
  const int epoch = beginSessionEpoch(QStringLiteral("WECHAT login start"));
  std::exception_ptr failure;
  try {
    const QString deviceId = co_await SecureStorageService::getDeviceId();
    if (!alive) co_return;
    const std::optional<QString> appId = co_await loadWechatAppId();
    if (!alive) co_return;
    if (!appId || appId->isEmpty()) throw ServiceError(QStringLiteral("微信 AppId 未配置"));
    log(QStringLiteral("🔵 [WechatLogin] 使用 AppId: ") + *appId);
    auto service = authService();
    const Json reply = co_await service->wechatLogin(code, *appId, deviceId);
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after auth"))) co_return;
    co_await persistAuthSession(reply, QStringLiteral("WECHAT"));
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after persist"))) co_return;
    const User user = co_await service->getUserInfo();
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after getUserInfo"))) co_return;
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after saveUser"))) co_return;
    schedulePostLoginWarmup(user, epoch, QStringLiteral("WECHAT"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  log(QStringLiteral("❌ Wechat login failed: ") + errorText(failure));
  if (alive && isSessionEpochActive(epoch, QStringLiteral("WECHAT login error"))) setState(std::nullopt);
  std::rethrow_exception(failure);
}

QCoro::Task<> CurrentUserNotifier::completeExternalLogin(Json reply, QString label) {
  auto alive = guardOf(this);
  // Taken once the server has answered: a sign-in that began meanwhile loses.
  const int epoch = beginSessionEpoch(label + QStringLiteral(" login complete"));
  co_await persistAuthSession(reply, label);
  if (!alive || !isSessionEpochActive(epoch, label + QStringLiteral(" after persist"))) co_return;
  const User user = co_await authService()->getUserInfo();
  if (!alive || !isSessionEpochActive(epoch, label + QStringLiteral(" after getUserInfo"))) co_return;
  setState(user);
  co_await collaborators_.saveUser(user);
  if (!alive) co_return;
  schedulePostLoginWarmup(user, epoch, label);
}

QCoro::Task<> CurrentUserNotifier::appleLogin(QString authorizationCode, std::optional<QString> email,
                                              QString identityToken, QString userIdentifier) {
  auto alive = guardOf(this);
  const QString deviceId = co_await requiredDeviceId();
  if (!alive) co_return;
  const Json reply =
      co_await authService()->appleLogin(authorizationCode, deviceId, email, identityToken, userIdentifier);
  if (!alive) co_return;
  co_await completeExternalLogin(reply, QStringLiteral("APPLE"));
}

QCoro::Task<> CurrentUserNotifier::externalLogin(std::shared_ptr<NativeVendorLoginAdapter> adapter) {
  auto alive = guardOf(this);
  ExternalLoginCoordinator coordinator(authService());
  const Json reply = co_await coordinator.login(*adapter);
  if (!alive) co_return;
  const QString label = apiName(adapter->provider());
  co_await completeExternalLogin(reply, label);
}

QCoro::Task<> CurrentUserNotifier::bindExternalIdentity(std::shared_ptr<ExternalLoginAdapter> adapter) {
  ExternalLoginCoordinator coordinator(authService());
  co_await coordinator.bind(*adapter);
}

QCoro::Task<> CurrentUserNotifier::bindExternalCredential(ExternalAuthCredential credential) {
  auto adapter = std::make_shared<AuthorizedExternalLoginAdapter>(std::move(credential));
  co_await bindExternalIdentity(std::move(adapter));
}

QCoro::Task<> CurrentUserNotifier::bindWechat(QString code) {
  auto alive = guardOf(this);
  const std::optional<QString> appId = co_await loadWechatAppId();
  if (!alive) co_return;
  if (!appId || appId->isEmpty()) throw ServiceError(QStringLiteral("微信 AppId 未配置"));
  ExternalAuthCredential credential{.provider = ExternalAuthProvider::wechat,
                                    .authorizationCode = code,
                                    .providerAppId = *appId,
                                    .identityToken = std::nullopt,
                                    .userIdentifier = std::nullopt};
  co_await bindExternalCredential(std::move(credential));
}

QCoro::Task<> CurrentUserNotifier::bindApple(QString authorizationCode, QString identityToken, QString userIdentifier) {
  ExternalAuthCredential credential{.provider = ExternalAuthProvider::apple,
                                    .authorizationCode = authorizationCode,
                                    .providerAppId = std::nullopt,
                                    .identityToken = identityToken,
                                    .userIdentifier = userIdentifier};
  co_await bindExternalCredential(std::move(credential));
}

QCoro::Task<std::vector<Json>> CurrentUserNotifier::getExternalIdentities() {
  co_return co_await authService()->getExternalIdentities();
}

QCoro::Task<User> CurrentUserNotifier::huaweiProfileSync(QString authorizationCode, QString avatarUrl,
                                                         QString nickName, QString openId, QString unionId) {
  auto alive = guardOf(this);
  const User user = co_await authService()->huaweiProfileSync(authorizationCode, avatarUrl, nickName, openId, unionId);
  if (!alive) co_return user;
  setState(user);
  co_await collaborators_.saveUser(user);
  if (!alive) co_return user;
  co_await syncAnalyticsUserSession(user, std::nullopt, QStringLiteral("HUAWEI"));
  co_return user;
}

}  // namespace pellbrook
