/*
 * Turns each account operation into one HTTP request: a method fills a JSON body from its
 * arguments, passes it with the path to the inherited `client()` and returns that task as it is.
 * None of the methods looks at the reply, so checking for success and keeping any tokens is up to
 * the caller. Values go into the bodies as given, without trimming or format checks. Optional
 * values are dropped from the body when empty, while required ones are sent even then.
 */
#include "data/session/auth_api_service.h"

#include "data/api/api_client_parts.h"

namespace pellbrook {
namespace {

// Goes out as ClientType in the same bodies that set DeviceId here.
const char* const kClientType = "APP";

// Optional keys are left out when no value (or an empty one) is given.
void putIfGiven(Json& body, const char* key, const std::optional<QString>& value) {
  // Leaving the key out keeps "not given" apart from an empty value: `externalLogin` with only
  // `identityToken` set sends its five fixed keys plus IdentityToken.
  if (value && !value->isEmpty()) body[key] = value->toStdString();
}

}  // namespace

QCoro::Task<ApiResponse> AuthApiService::getUserInfo() { return client().get(QStringLiteral("/v1/auth/user")); }

QCoro::Task<ApiResponse> AuthApiService::getStatus() { return client().get(QStringLiteral("/v1/auth/status")); }

QCoro::Task<ApiResponse> AuthApiService::getExternalIdentities() {
  return client().get(QStringLiteral("/v1/auth/external-identities"));
}

QCoro::Task<ApiResponse> AuthApiService::getExternalCapabilities() {
  return client().get(QStringLiteral("/v1/auth/external-capabilities"));
}

// The device id is the only value in the body that differs between callers; no account or password
// is named.
QCoro::Task<ApiResponse> AuthApiService::guestLogin(const QString& deviceId) {
  return client().post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", toStd(deviceId)}, {"ClientType", kClientType}});
}

QCoro::Task<ApiResponse> AuthApiService::refresh(const QString& refreshToken, const QString& deviceId) {
  // Path and body come from shared definitions instead of being spelled out here, so a change to
  // the refresh request belongs there and reaches their other users too.
  return client().post(kTokenRefreshPath, tokenRefreshBody(refreshToken, deviceId));
}

// Posts without a body and clears nothing itself; forgetting the local session is a separate step
// for the caller.
QCoro::Task<ApiResponse> AuthApiService::logout() { return client().post(QStringLiteral("/v1/auth/logout")); }

QCoro::Task<ApiResponse> AuthApiService::loginPhone(const QString& phone, const QString& password,
                                                    const QString& deviceId) {
  return client().post(
      QStringLiteral("/v1/auth/login/phone"),
      Json{{"Phone", toStd(phone)}, {"Password", toStd(password)}, {"DeviceId", toStd(deviceId)}, {"ClientType", kClientType}});
}

QCoro::Task<ApiResponse> AuthApiService::registerAccount(const QString& code, const QString& nickName,
                                                         const QString& password, const QString& phone) {
  return client().post(QStringLiteral("/v1/auth/register"),
                       Json{{"Phone", toStd(phone)}, {"Password", toStd(password)}, {"NickName", toStd(nickName)}, {"Code", toStd(code)}});
}

// The type is fixed to SMS while the scene is passed through unchecked, so the caller must use a
// scene name the server knows.
QCoro::Task<ApiResponse> AuthApiService::sendCode(const QString& target, const QString& scene) {
  return client().post(QStringLiteral("/v1/auth/code/send"),
                       Json{{"Target", toStd(target)}, {"Type", "sms"}, {"Scene", toStd(scene)}});
}

// The code takes the place of the old password that `changePassword` sends, and the phone number
// names the account.
QCoro::Task<ApiResponse> AuthApiService::resetPassword(const QString& phone, const QString& code,
                                                       const QString& newPassword) {
  return client().post(QStringLiteral("/v1/auth/password/reset"),
                       Json{{"Phone", toStd(phone)}, {"Code", toStd(code)}, {"NewPassword", toStd(newPassword)}});
}

// The body does not say whose password changes, so the account has to be known from the request's
// sign-in.
QCoro::Task<ApiResponse> AuthApiService::changePassword(const QString& oldPassword, const QString& newPassword) {
  return client().post(QStringLiteral("/v1/auth/password/change"),
                       Json{{"OldPassword", toStd(oldPassword)}, {"NewPassword", toStd(newPassword)}});
}

QCoro::Task<ApiResponse> AuthApiService::changePhone(const QString& newPhone) {
  return client().post(QStringLiteral("/v1/auth/phone/change"), Json{{"NewPhone", toStd(newPhone)}});
}

// Near to `bindPhone` but not interchangeable with it: this one carries a code and no device, the
// other a device and client type and no code.
QCoro::Task<ApiResponse> AuthApiService::setupPhoneLogin(const QString& code, const QString& password,
                                                         const QString& phone) {
  return client().post(QStringLiteral("/v1/auth/credentials/setup"),
                       Json{{"Phone", toStd(phone)}, {"Code", toStd(code)}, {"Password", toStd(password)}});
}

QCoro::Task<ApiResponse> AuthApiService::bindPhone(const QString& deviceId, const QString& password,
                                                   const QString& phone) {
  return client().post(
      QStringLiteral("/v1/auth/bind-phone"),
      Json{{"Phone", toStd(phone)}, {"Password", toStd(password)}, {"DeviceId", toStd(deviceId)}, {"ClientType", kClientType}});
}

// Shares its path with `getUserInfo`; only the HTTP method, PUT instead of GET, tells the update
// from the read.
QCoro::Task<ApiResponse> AuthApiService::updateUserInfo(const QString& nickName) {
  return client().put(QStringLiteral("/v1/auth/user"), Json{{"NickName", toStd(nickName)}});
}

// The app id goes along because WeChat issues a code for one app, and it can be exchanged only
// under that app's id.
QCoro::Task<ApiResponse> AuthApiService::wechatLogin(const QString& code, const QString& appId,
                                                     const QString& deviceId) {
  return client().post(
      QStringLiteral("/v1/auth/wechat-login"),
      Json{{"Code", toStd(code)}, {"AppId", toStd(appId)}, {"DeviceId", toStd(deviceId)}, {"ClientType", kClientType}});
}

QCoro::Task<ApiResponse> AuthApiService::appleLogin(const QString& authorizationCode, const QString& deviceId,
                                                    const std::optional<QString>& email,
                                                    const QString& identityToken, const QString& userIdentifier) {
  Json body{{"AuthorizationCode", toStd(authorizationCode)},
            {"IdentityToken", toStd(identityToken)},
            {"UserIdentifier", toStd(userIdentifier)},
            {"DeviceId", toStd(deviceId)},
            {"ClientType", kClientType}};
  // Apple passes the email on only when the user first authorises the app, so later sign-ins
  // usually come without one and the key is then left out.
  if (email && !email->isEmpty()) body["Email"] = toStd(*email);
  return client().post(QStringLiteral("/v1/auth/login/apple"), std::move(body));
}

QCoro::Task<ApiResponse> AuthApiService::externalLogin(const QString& authorizationCode, const QString& deviceId,
                                                       const QString& idempotencyKey,
                                                       const std::optional<QString>& identityToken,
                                                       const QString& provider,
                                                       const std::optional<QString>& providerAppId,
                                                       const std::optional<QString>& userIdentifier) {
  // The idempotency key comes from the caller and is not made here, so a repeat of the same
  // attempt can carry the same key and be recognised. A new attempt needs a new key.
  Json body{{"IdempotencyKey", toStd(idempotencyKey)},
            {"Provider", toStd(provider)},
            {"AuthorizationCode", toStd(authorizationCode)},
            {"DeviceId", toStd(deviceId)},
            {"ClientType", kClientType}};
  putIfGiven(body, "ProviderAppId", providerAppId);
  putIfGiven(body, "IdentityToken", identityToken);
  putIfGiven(body, "UserIdentifier", userIdentifier);
  return client().post(QStringLiteral("/v1/auth/external-login"), std::move(body));
}

// Sends the fields of `externalLogin` except DeviceId and ClientType. The three optional keys are
// spelled the same in both, so a renamed key has to be changed in both places.
QCoro::Task<ApiResponse> AuthApiService::externalBind(const QString& authorizationCode, const QString& idempotencyKey,
                                                      const std::optional<QString>& identityToken,
                                                      const QString& provider,
                                                      const std::optional<QString>& providerAppId,
                                                      const std::optional<QString>& userIdentifier) {
  Json body{{"IdempotencyKey", toStd(idempotencyKey)}, {"Provider", toStd(provider)}, {"AuthorizationCode", toStd(authorizationCode)}};
  putIfGiven(body, "ProviderAppId", providerAppId);
  putIfGiven(body, "IdentityToken", identityToken);
  putIfGiven(body, "UserIdentifier", userIdentifier);
  return client().post(QStringLiteral("/v1/auth/external-bind"), std::move(body));
}

// All five keys are sent in every case: an empty `avatarUrl` goes out as "" and is not dropped as
// `putIfGiven` would do.
QCoro::Task<ApiResponse> AuthApiService::huaweiProfileSync(const QString& authorizationCode, const QString& avatarUrl,
                                                           const QString& nickName, const QString& openId,
                                                           const QString& unionId) {
  return client().post(QStringLiteral("/v1/auth/huawei-profile"), Json{{"AuthorizationCode", toStd(authorizationCode)},
                                                                       {"OpenId", toStd(openId)},
                                                                       {"UnionId", toStd(unionId)},
                                                                       {"NickName", toStd(nickName)},
                                                                       {"AvatarUrl", toStd(avatarUrl)}});
}

AuthApiService& sharedAuthApiService() {
  // Built on the first call, so `apiClient()` is not touched during static initialisation; C++
  // runs this initialisation once even if threads race for it.
  static AuthApiService service(apiClient());
  return service;
}

}  // namespace pellbrook
