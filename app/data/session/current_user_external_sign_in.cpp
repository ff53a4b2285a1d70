/*
 * Signs users in and binds further identities through outside services. wechatLogin begins its
 * session epoch before its first request, while appleLogin and externalLogin begin theirs in
 * completeExternalLogin, after the server has answered. Both routes then store the session, load
 * the user, publish it, save it and schedule the warm-up, in that order, and stop quietly when the
 * notifier is gone or a newer epoch has taken over. Binding goes through ExternalLoginCoordinator
 * and leaves the current user as it is.
 */
#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/auth/vendor_login.h"
#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "data/session/external_login_coordinator.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/wechat_config_service.h"
#include "data/session/current_user_internal.h"

// Sign-in and binding through outside identity services: the chat app, the
// other platform's account and the phone maker's account service.

namespace pellbrook {

using namespace current_user_internal;

QCoro::Task<std::optional<QString>> CurrentUserNotifier::loadWechatAppId() {
  auto config = ref_->read(wechatConfigServiceProvider);
  // A failed registration still leaves the configured app id.
  if (!config->registered()) co_await config->initialize();
  // May be empty or unset; both callers test for that and throw.
  std::optional<QString> appId = config->wxAppId();
  co_return appId;
}

// Never returns an empty id, so the result can be sent without another check.
QCoro::Task<QString> CurrentUserNotifier::requiredDeviceId() {
  const QString deviceId = co_await SecureStorageService::getDeviceId();
  if (deviceId.isEmpty()) throw ServiceError(QStringLiteral("设备信息不可用，请重启应用后重试"));
  co_return deviceId;
}

QCoro::Task<> CurrentUserNotifier::wechatLogin(QString code) {
  auto alive = guardOf(this);
  const int epoch = beginSessionEpoch(QStringLiteral("WECHAT login start"));
  // Carries the exception out of the handler, so the logging, the state change and the rethrow run
  // after the catch block.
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
    // An overtaken sign-in returns normally instead of throwing, and its tokens are not stored
    // over the newer session's. A caller therefore cannot take completion as proof that this user
    // is signed in.
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after auth"))) co_return;
    // getUserInfo is given no token, so the new session has to be stored before it is called.
    co_await persistAuthSession(reply, QStringLiteral("WECHAT"));
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after persist"))) co_return;
    const User user = co_await service->getUserInfo();
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after getUserInfo"))) co_return;
    // Listeners see the user before the save has finished. If saveUser then throws, the code after
    // the catch sets the state back to nobody.
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive || !isSessionEpochActive(epoch, QStringLiteral("WECHAT login after saveUser"))) co_return;
    schedulePostLoginWarmup(user, epoch, QStringLiteral("WECHAT"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  log(QStringLiteral("❌ Wechat login failed: ") + errorText(failure));
  // Clears the user only while this attempt is still the current one; otherwise a late failure
  // would sign out whoever signed in since. The exception is rethrown in either case.
  if (alive && isSessionEpochActive(epoch, QStringLiteral("WECHAT login error"))) setState(std::nullopt);
  std::rethrow_exception(failure);
}

QCoro::Task<> CurrentUserNotifier::completeExternalLogin(Json reply, QString label) {
  auto alive = guardOf(this);
  // Taken once the server has answered: a sign-in that began meanwhile loses.
  const int epoch = beginSessionEpoch(label + QStringLiteral(" login complete"));
  // Nothing is caught here: if this or getUserInfo throws, the caller gets the exception and the
  // previous user state stays in place.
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
  // No epoch has begun yet, so only the guard is tested. A refused or failed request up to here
  // leaves the running session's epoch alone.
  if (!alive) co_return;
  co_await completeExternalLogin(reply, QStringLiteral("APPLE"));
}

QCoro::Task<> CurrentUserNotifier::externalLogin(std::shared_ptr<NativeVendorLoginAdapter> adapter) {
  auto alive = guardOf(this);
  ExternalLoginCoordinator coordinator(authService());
  // The coordinator works on a reference. The shared pointer parameter keeps the adapter alive in
  // this frame until the login ends.
  const Json reply = co_await coordinator.login(*adapter);
  if (!alive) co_return;
  const QString label = apiName(adapter->provider());
  co_await completeExternalLogin(reply, label);
}

// Needs no guard, because nothing of the notifier is used after the wait.
QCoro::Task<> CurrentUserNotifier::bindExternalIdentity(std::shared_ptr<ExternalLoginAdapter> adapter) {
  ExternalLoginCoordinator coordinator(authService());
  co_await coordinator.bind(*adapter);
}

QCoro::Task<> CurrentUserNotifier::bindExternalCredential(ExternalAuthCredential credential) {
  // Wraps a credential already in hand in an adapter, so it takes the same binding path as the
  // others.
  auto adapter = std::make_shared<AuthorizedExternalLoginAdapter>(std::move(credential));
  co_await bindExternalIdentity(std::move(adapter));
}

QCoro::Task<> CurrentUserNotifier::bindWechat(QString code) {
  auto alive = guardOf(this);
  const std::optional<QString> appId = co_await loadWechatAppId();
  if (!alive) co_return;
  if (!appId || appId->isEmpty()) throw ServiceError(QStringLiteral("微信 AppId 未配置"));
  // Designated initializers must follow the order in which the struct declares its fields. This
  // service is identified by its app id and leaves the token and user identifier unset; bindApple
  // does the reverse.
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
  // The server has already answered, so the caller still gets the user; only the state change, the
  // save and the report are skipped.
  if (!alive) co_return user;
  setState(user);
  co_await collaborators_.saveUser(user);
  if (!alive) co_return user;
  // Awaited, so the result comes back only after the report ends or times out. A failed report is
  // logged there and does not fail the sync.
  co_await syncAnalyticsUserSession(user, std::nullopt, QStringLiteral("HUAWEI"));
  co_return user;
}

}  // namespace pellbrook
