/*
 * Runs the account calls against the auth endpoints as coroutines. A typical method logs its
 * start, copies what it needs into a lambda coroutine that sends the request, checks the reply
 * with requireAccountSuccess and converts it, then hands the task to asIs or mapped, which log a
 * failure and settle which exception the caller sees. logout and holdRequestsUntil use neither
 * wrapper. The API wrapper and the device id reader are the only members, so storing returned
 * tokens is left to the caller.
 */
#include "data/session/auth_service.h"

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/session/auth_api_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Replaces the text of an unexpected exception in mapped; the original text goes only to the log.
const QString kNetworkError = QStringLiteral("网络错误，请稍后重试");

void logStart(const char* operation) {
  logger().i(QStringLiteral("🔐 [AuthService] %1 开始").arg(QLatin1String(operation)));
}

void logFailure(const char* operation, const std::exception& error) {
  logger().e(QStringLiteral("❌ [AuthService] %1 失败: %2").arg(QLatin1String(operation), errorText(error)));
}

// A refusal that the success check or a token check found.
[[noreturn]] void refuse(const QString& message) { throw ServiceError(message); }

// Failures the app raises itself pass unchanged; anything else (a programming
// error such as a reply field of an unexpected type) reads as a network error.
template <class T>
QCoro::Task<T> mapped(const char* operation, QCoro::Task<T> task) {
  // An exception thrown inside the task surfaces at co_await, so the await has to sit inside the
  // try. The task is taken by value and therefore lives in this frame until it ends.
  try {
    // A void task has no result to keep in a variable, hence the two branches.
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      T value = co_await std::move(task);
      co_return value;
    }
  } catch (const AppError& e) {
    // This handler must stay ahead of the std::exception one. The first match wins, so in the
    // other order a server refusal would lose its own message to kNetworkError.
    logFailure(operation, e);
    throw;
  } catch (const std::exception& e) {
    logFailure(operation, e);
    throw ServiceError(kNetworkError);
  }
}

// Logs like mapped but lets the exception go on with its own type and text. Callers of the methods
// that use it must therefore expect more than AppError, for example the error of a reply field
// with an unexpected type.
template <class T>
QCoro::Task<T> asIs(const char* operation, QCoro::Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      T value = co_await std::move(task);
      co_return value;
    }
  } catch (const std::exception& e) {
    logFailure(operation, e);
    // A bare throw keeps the exception's real type; throwing e would cut it down to
    // std::exception.
    throw;
  }
}

// Refuses at the first missing key. Presence is the whole test: a key that holds null or an empty
// string passes, so the values are still unchecked when this returns.
void requireKeys(const Json& map, std::initializer_list<const char*> keys, const QString& message) {
  for (const char* key : keys) {
    if (!map.contains(key)) refuse(message);
  }
}

}  // namespace

// The reader is only stored here. It runs anew in each guestLogin and externalLogin, so an id that
// becomes available later is picked up.
AuthService::AuthService(std::shared_ptr<AuthApiService> api, DeviceIdReader deviceId)
    : api_(std::move(api)), deviceId_(std::move(deviceId)) {}

QCoro::Task<User> AuthService::getUserInfo() {
  logStart("getUserInfo");
  // With this copy the lines below no longer touch the service, so the request can finish even if
  // the service is destroyed while it waits. The other request methods do the same.
  auto api = api_;
  // The captures live in the lambda object, not in the coroutine's own frame, so the lambda needs
  // a name and must stay in scope until the task is done. Calling it as a temporary would leave
  // the resumed coroutine reading destroyed captures. The same holds for each work lambda below.
  auto work = [api]() -> QCoro::Task<User> {
    const ApiResponse reply = co_await api->getUserInfo();
    co_return User::fromJson(requireAccountSuccess(reply.data, QStringLiteral("获取用户信息失败")));
  };
  auto task = work();
  co_return co_await asIs<User>("getUserInfo", std::move(task));
}

QCoro::Task<Json> AuthService::loginPhone(QString phone, QString password, QString deviceId) {
  logStart("loginPhone");
  auto api = api_;
  auto work = [api, phone, password, deviceId]() -> QCoro::Task<Json> {
    const ApiResponse reply = co_await api->loginPhone(phone, password, deviceId);
    Json map = requireAccountSuccess(reply.data, QStringLiteral("登录失败"));
    // Checked inside the lambda, so asIs logs a missing token just like a server refusal.
    requireKeys(map, {"access_token", "refresh_token"}, QStringLiteral("登录失败: 响应缺少 token"));
    co_return map;
  };
  auto task = work();
  co_return co_await asIs<Json>("loginPhone", std::move(task));
}

QCoro::Task<> AuthService::registerAccount(QString phone, QString nickname, QString password, QString code) {
  logStart("register");
  auto api = api_;
  auto work = [api, phone, nickname, password, code]() -> QCoro::Task<> {
    // The API wrapper takes these in another order than this method does. They are all QStrings,
    // so a swapped pair would still compile; compare both signatures when changing either.
    const ApiResponse reply = co_await api->registerAccount(code, nickname, password, phone);
    // The returned map is dropped; the call is made for the exception it throws on a refusal.
    requireAccountSuccess(reply.data, QStringLiteral("注册失败"));
  };
  auto task = work();
  co_await mapped<void>("register", std::move(task));
}

QCoro::Task<> AuthService::sendVerificationCode(QString target, bool isRegister, std::optional<QString> scene) {
  logStart("sendVerificationCode");
  // A given scene wins and isRegister is then ignored, even if the scene is an empty string. With
  // no scene, isRegister = true sends "register" and false sends "reset".
  const QString sent = scene ? *scene : (isRegister ? QStringLiteral("register") : QStringLiteral("reset"));
  auto api = api_;
  auto work = [api, target, sent]() -> QCoro::Task<> {
    const ApiResponse reply = co_await api->sendCode(target, sent);
    requireAccountSuccess(reply.data, QStringLiteral("发送验证码失败"));
  };
  auto task = work();
  co_await mapped<void>("sendVerificationCode", std::move(task));
}

QCoro::Task<> AuthService::resetPassword(QString phone, QString newPassword, QString code) {
  logStart("resetPassword");
  auto api = api_;
  auto work = [api, phone, newPassword, code]() -> QCoro::Task<> {
    // The code goes before the new password here, the reverse of this method's own parameters.
    const ApiResponse reply = co_await api->resetPassword(phone, code, newPassword);
    requireAccountSuccess(reply.data, QStringLiteral("重置密码失败"));
  };
  auto task = work();
  co_await mapped<void>("resetPassword", std::move(task));
}

QCoro::Task<> AuthService::setupPhoneLogin(QString phone, QString password, QString code) {
  logStart("setupPhoneLogin");
  auto api = api_;
  auto work = [api, phone, password, code]() -> QCoro::Task<> {
    // Code first and phone last, the reverse of this method's own parameters.
    const ApiResponse reply = co_await api->setupPhoneLogin(code, password, phone);
    requireAccountSuccess(reply.data, QStringLiteral("设置手机号登录失败"));
  };
  auto task = work();
  // Unlike the other password and phone changes that return nothing, this one uses asIs, so an
  // unexpected exception is not turned into a network error.
  co_await asIs<void>("setupPhoneLogin", std::move(task));
}

QCoro::Task<Json> AuthService::bindPhone(QString deviceId, QString password, QString phone) {
  logStart("bindPhone");
  auto api = api_;
  auto work = [api, deviceId, password, phone]() -> QCoro::Task<Json> {
    const ApiResponse reply = co_await api->bindPhone(deviceId, password, phone);
    Json map = requireAccountSuccess(reply.data, QStringLiteral("绑定手机号失败"));
    // All four keys are needed. A reply with both tokens but no "sid" is refused too, under the
    // same message about a missing token.
    requireKeys(map, {"access_token", "refresh_token", "sid", "ver"}, QStringLiteral("绑定手机号失败: 响应缺少 token"));
    co_return map;
  };
  auto task = work();
  co_return co_await asIs<Json>("bindPhone", std::move(task));
}

QCoro::Task<> AuthService::changePassword(QString newPassword, QString oldPassword) {
  logStart("changePassword");
  auto api = api_;
  auto work = [api, newPassword, oldPassword]() -> QCoro::Task<> {
    // This method takes the new password first, while the API wrapper takes the old one first.
    const ApiResponse reply = co_await api->changePassword(oldPassword, newPassword);
    requireAccountSuccess(reply.data, QStringLiteral("修改失败"));
  };
  auto task = work();
  co_await mapped<void>("changePassword", std::move(task));
}

QCoro::Task<> AuthService::editUser(QString nickname) {
  logStart("editUser");
  auto api = api_;
  auto work = [api, nickname]() -> QCoro::Task<> {
    const ApiResponse reply = co_await api->updateUserInfo(nickname);
    // Nothing from the reply is handed back, so a caller that shows the nickname has to refresh
    // its own copy.
    requireAccountSuccess(reply.data, QStringLiteral("更新失败"));
  };
  auto task = work();
  co_await mapped<void>("editUser", std::move(task));
}

QCoro::Task<> AuthService::changePhone(QString newPhone) {
  logStart("changePhone");
  auto api = api_;
  auto work = [api, newPhone]() -> QCoro::Task<> {
    const ApiResponse reply = co_await api->changePhone(newPhone);
    requireAccountSuccess(reply.data, QStringLiteral("修改手机号失败"));
  };
  auto task = work();
  co_await mapped<void>("changePhone", std::move(task));
}

QCoro::Task<Json> AuthService::guestLogin() {
  logStart("guestLogin");
  auto api = api_;
  // Copied for the same reason as api: the lambda must not reach back into the service after a
  // wait.
  auto deviceIdReader = deviceId_;
  auto work = [api, deviceIdReader]() -> QCoro::Task<Json> {
    const QString deviceId = co_await deviceIdReader();
    // Stops before the request is sent. The refusal passes through asIs, so it is logged and
    // reaches the caller as a ServiceError.
    if (deviceId.isEmpty()) refuse(QStringLiteral("游客登录失败: 设备信息不可用"));
    const ApiResponse reply = co_await api->guestLogin(deviceId);
    co_return requireAccountSuccess(reply.data, QStringLiteral("游客登录失败"));
  };
  auto task = work();
  co_return co_await asIs<Json>("guestLogin", std::move(task));
}

QCoro::Task<> AuthService::logout() {
  logStart("logout");
  // Only the request is guarded: a failure such as a lost connection must not keep the user signed
  // in on this device.
  try {
    co_await api_->logout();
  } catch (const std::exception& e) {
    logFailure("logout", e);  // the local clean-up runs anyway
  }
  // Outside the try, so a storage failure does reach the caller, unlike a failed request.
  co_await StorageService::clearAll();
}

// Uses neither wrapper, so it writes no log line and an exception from the client passes straight
// on.
QCoro::Task<> AuthService::holdRequestsUntil(QFuture<void> released) {
  auto api = api_;  // kept for the hold's length
  auto holding = api->client().holdRequestsUntil(std::move(released));
  co_await holding;
}

QCoro::Task<Json> AuthService::wechatLogin(QString code, QString appId, QString deviceId) {
  logStart("wechatLogin");
  auto api = api_;
  auto work = [api, code, appId, deviceId]() -> QCoro::Task<Json> {
    const ApiResponse reply = co_await api->wechatLogin(code, appId, deviceId);
    Json map = requireAccountSuccess(reply.data, QStringLiteral("微信登录失败"));
    requireKeys(map, {"access_token", "refresh_token"}, QStringLiteral("微信登录失败: 响应缺少 token"));
    co_return map;
  };
  auto task = work();
  co_return co_await asIs<Json>("wechatLogin", std::move(task));
}

QCoro::Task<Json> AuthService::appleLogin(QString authorizationCode, QString deviceId, std::optional<QString> email,
                                          QString identityToken, QString userIdentifier) {
  logStart("appleLogin");
  auto api = api_;
  auto work = [api, authorizationCode, deviceId, email, identityToken, userIdentifier]() -> QCoro::Task<Json> {
    const ApiResponse reply = co_await api->appleLogin(authorizationCode, deviceId, email, identityToken, userIdentifier);
    // There is no requireKeys step here, so a reply that reports success without tokens is
    // returned as it is.
    co_return requireAccountSuccess(reply.data, QStringLiteral("Apple 登录失败"));
  };
  auto task = work();
  co_return co_await asIs<Json>("appleLogin", std::move(task));
}

QCoro::Task<Json> AuthService::externalLogin(ExternalAuthCredential credential, QString idempotencyKey) {
  logStart("externalLogin");
  auto api = api_;
  auto deviceIdReader = deviceId_;
  auto work = [api, deviceIdReader, credential, idempotencyKey]() -> QCoro::Task<Json> {
    const QString deviceId = co_await deviceIdReader();
    if (deviceId.isEmpty()) refuse(QStringLiteral("设备信息不可用，请重启应用后重试"));
    // Used in both failure messages below, so the user reads which service refused.
    const QString name = displayName(credential.provider);
    // The idempotency key is sent exactly as given; whether two attempts count as one depends on
    // the caller passing the same key.
    const ApiResponse reply =
        co_await api->externalLogin(credential.authorizationCode, deviceId, idempotencyKey, credential.identityToken,
                                    apiName(credential.provider), credential.providerAppId, credential.userIdentifier);
    Json map = requireAccountSuccess(reply.data, name + QStringLiteral("登录失败"));
    // Some replies keep the session inside "data" without copying it up.
    if (const auto data = map.find("data"); data != map.end() && data->is_object()) map = Json(*data);
    // Runs after the step into "data", so the tokens are looked for in the map that is returned.
    // For {"data": {"access_token": "a", "refresh_token": "r"}} that is the inner map; if "data"
    // is absent or a list, it is the outer one.
    requireKeys(map, {"access_token", "refresh_token"}, name + QStringLiteral("登录失败: 响应缺少 token"));
    co_return map;
  };
  auto task = work();
  co_return co_await asIs<Json>("externalLogin", std::move(task));
}

QCoro::Task<> AuthService::externalBind(ExternalAuthCredential credential, QString idempotencyKey) {
  logStart("externalBind");
  auto api = api_;
  auto work = [api, credential, idempotencyKey]() -> QCoro::Task<> {
    // Sends no device id, so binding works without the check that externalLogin makes first.
    const ApiResponse reply =
        co_await api->externalBind(credential.authorizationCode, idempotencyKey, credential.identityToken,
                                   apiName(credential.provider), credential.providerAppId, credential.userIdentifier);
    requireAccountSuccess(reply.data, displayName(credential.provider) + QStringLiteral("绑定失败"));
  };
  auto task = work();
  co_await asIs<void>("externalBind", std::move(task));
}

QCoro::Task<ExternalAuthCapabilities> AuthService::getExternalCapabilities() {
  logStart("getExternalCapabilities");
  auto api = api_;
  auto work = [api]() -> QCoro::Task<ExternalAuthCapabilities> {
    const ApiResponse reply = co_await api->getExternalCapabilities();
    co_return ExternalAuthCapabilities::fromResponse(requireAccountSuccess(reply.data, QStringLiteral("获取账号能力失败")));
  };
  auto task = work();
  co_return co_await asIs<ExternalAuthCapabilities>("getExternalCapabilities", std::move(task));
}

QCoro::Task<std::vector<Json>> AuthService::getExternalIdentities() {
  logStart("getExternalIdentities");
  auto api = api_;
  auto work = [api]() -> QCoro::Task<std::vector<Json>> {
    const ApiResponse reply = co_await api->getExternalIdentities();
    const Json map = requireAccountSuccess(reply.data, QStringLiteral("获取已绑定账号失败"));
    std::vector<Json> identities;
    // A missing "data", or one that is not a list, gives an empty result and no error. A list such
    // as [{...}, 3, {...}] gives the two maps in their order.
    const auto data = map.find("data");
    if (data != map.end() && data->is_array()) {
      for (const Json& item : *data) {
        if (item.is_object()) identities.push_back(item);
      }
    }
    co_return identities;
  };
  auto task = work();
  co_return co_await asIs<std::vector<Json>>("getExternalIdentities", std::move(task));
}

QCoro::Task<User> AuthService::huaweiProfileSync(QString authorizationCode, QString avatarUrl, QString nickName,
                                                 QString openId, QString unionId) {
  logStart("huaweiProfileSync");
  auto api = api_;
  auto work = [api, authorizationCode, avatarUrl, nickName, openId, unionId]() -> QCoro::Task<User> {
    // Five QStrings in a row: the compiler cannot catch a swapped pair, so keep this order in step
    // with the API wrapper.
    const ApiResponse reply = co_await api->huaweiProfileSync(authorizationCode, avatarUrl, nickName, openId, unionId);
    co_return User::fromJson(requireAccountSuccess(reply.data, QStringLiteral("同步华为资料失败")));
  };
  auto task = work();
  co_return co_await asIs<User>("huaweiProfileSync", std::move(task));
}

// The device id lookup is wrapped in a lambda, so building the service reads nothing from secure
// storage.
const state::Provider<std::shared_ptr<AuthService>> authServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<AuthService>(ref.watch(authApiServiceProvider),
                                           [] { return SecureStorageService::getDeviceId(); });
    },
    QStringLiteral("authServiceProvider"));

}  // namespace pellbrook
