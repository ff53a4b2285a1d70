#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/storage/app_session.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_internal.h"
#include "utils/friendly_error.h"

namespace pellbrook {

using namespace current_user_internal;

namespace {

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

void CurrentUserNotifier::setGuestSession(bool guest) {
  if (guest == guestSession_) return;
  guestSession_ = guest;
  emit changed();
}

void CurrentUserNotifier::guestAccountBound() { setGuestSession(false); }

// A guest session holds a user record too; a member's has a nickname.
bool CurrentUserNotifier::formalAccount() const {
  return !guestSession_ && user_ && !user_->nickname.trimmed().isEmpty();
}

bool CurrentUserNotifier::memberSignedIn() const { return !guestSession_ && user_ && !user_->id.trimmed().isEmpty(); }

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
    auto readingGuest = SecureStorageService::isGuest();
    const bool guest = co_await std::move(readingGuest);
    if (!alive) co_return;
    if (isSessionEpochActive(epoch, QStringLiteral("load guest flag"))) guestSession_ = guest;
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

// ---- the session's credentials ----

QCoro::Task<> CurrentUserNotifier::persistAuthSession(Json reply, QString label, bool isGuest) {
  auto alive = guardOf(this);
  const QString prefix = label + QStringLiteral(" 登录失败: 缺少 ");
  const QString access = readRequiredString(reply, "access_token", prefix + QStringLiteral("access_token"));
  const QString refresh = readRequiredString(reply, "refresh_token", prefix + QStringLiteral("refresh_token"));
  const QString sid = readRequiredString(reply, "sid", prefix + QStringLiteral("sid"));
  const qint64 ver = readRequiredInt(reply, prefix + QStringLiteral("ver"));
  log(QStringLiteral("🔑 ") + label + QStringLiteral(" login - Saving authenticated session"));
  co_await SecureStorageService::saveAuthTokens(access, refresh);
  co_await SecureStorageService::saveSid(sid);
  co_await SecureStorageService::saveVer(ver);
  co_await SecureStorageService::saveIsGuest(isGuest);
  if (alive) setGuestSession(isGuest);
}

// ---- after a sign-in ----

void CurrentUserNotifier::schedulePostLoginWarmup(const User& user, int epoch, const QString& label) {
  log(QStringLiteral("🪪 [UserProvider] 安排登录后后台同步, user=%1, provider=%2, epoch=%3")
          .arg(user.id, label)
          .arg(epoch));
  // The user was read from the server by the sign-in itself: no second read.
  launch(postLoginAnalytics(user, epoch, label), QStringLiteral("登录后 Analytics 同步"));
}

// ---- refresh ----

QCoro::Task<> CurrentUserNotifier::refreshUser(std::optional<int> expectedEpoch, bool syncAnalytics) {
  auto alive = guardOf(this);
  // A sign-in or sign-out while the read is under way owns the state then:
  // the user read is of the session the refresh began in.
  const int epoch = expectedEpoch.value_or(sessionEpoch_);
  try {
    if (!isSessionEpochActive(epoch, QStringLiteral("refreshUser start"))) co_return;
    if (signingOut()) {
      // The token still stored is the ended session's: its user must not come back.
      log(QStringLiteral("⏭️ [UserProvider] 正在退出登录，跳过 refreshUser"));
      co_return;
    }
    log(QStringLiteral("🔄 [UserProvider] refreshUser start"));
    const User user = co_await authService()->getUserInfo();
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("refreshUser after getUserInfo"))) co_return;
    log(QStringLiteral("🔄 [UserProvider] refreshUser getUserInfo 完成, user=") + user.id);
    if (!isSessionEpochActive(epoch, QStringLiteral("refreshUser before commit")) || signingOut()) co_return;
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive) co_return;
    if (syncAnalytics) {
      co_await syncAnalyticsUserSession(user, epoch);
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

}  // namespace pellbrook
