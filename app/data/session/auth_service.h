#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/auth/external_auth.h"
#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/session/auth_api_service.h"
#include "data/models/user_model.h"

namespace pellbrook {

// The layer between the account features and the auth endpoints: each call
// checks that the server reports success and turns a refusal into a
// ServiceError with the server's message or a fixed default (the rule
// requireAccountSuccess), checks the tokens of a sign-in reply and converts
// the reply. Keeps no state.
class AuthService {
 public:
  using DeviceIdReader = std::function<QCoro::Task<QString>()>;

  // `api` must outlive the service (the process-wide aggregate, or a test's).
  AuthService(std::shared_ptr<AuthApiService> api, DeviceIdReader deviceId);

  QCoro::Task<User> getUserInfo();
  // The reply map; it holds "access_token" and "refresh_token".
  QCoro::Task<Json> loginPhone(QString phone, QString password, QString deviceId);
  QCoro::Task<> registerAccount(QString phone, QString nickname, QString password, QString code);
  // The scene sent: `scene` when given, else "register" or "reset".
  QCoro::Task<> sendVerificationCode(QString target, bool isRegister = true,
                                     std::optional<QString> scene = std::nullopt);
  QCoro::Task<> resetPassword(QString phone, QString newPassword, QString code);
  QCoro::Task<> setupPhoneLogin(QString phone, QString password, QString code);
  // The reply map; it holds "access_token", "refresh_token", "sid" and "ver".
  QCoro::Task<Json> bindPhone(QString deviceId, QString password, QString phone);
  QCoro::Task<> changePassword(QString newPassword, QString oldPassword);
  QCoro::Task<> editUser(QString nickname);
  QCoro::Task<> changePhone(QString newPhone);
  // The reply map; its tokens are checked by the caller.
  QCoro::Task<Json> guestLogin();
  // Tells the server; a failed request is logged and ignored. Then the cached
  // user and the legacy session token are removed.
  QCoro::Task<> logout();
  // The client's requests that carry the session's token wait at their start
  // until `released` finishes (ApiClient::holdRequestsUntil).
  QCoro::Task<> holdRequestsUntil(QFuture<void> released);

  // Sign-in and binding through outside identity services. The sign-in
  // replies are the success-checked reply maps.
  QCoro::Task<Json> wechatLogin(QString code, QString appId, QString deviceId);
  QCoro::Task<Json> appleLogin(QString authorizationCode, QString deviceId, std::optional<QString> email,
                               QString identityToken, QString userIdentifier);
  // The reply map, or its "data" when that is a map; it holds both tokens.
  // Reads the device id first and sends nothing without one.
  QCoro::Task<Json> externalLogin(ExternalAuthCredential credential, QString idempotencyKey);
  QCoro::Task<> externalBind(ExternalAuthCredential credential, QString idempotencyKey);
  QCoro::Task<ExternalAuthCapabilities> getExternalCapabilities();
  // The maps of the reply's "data" list, in order; anything else is dropped.
  QCoro::Task<std::vector<Json>> getExternalIdentities();
  QCoro::Task<User> huaweiProfileSync(QString authorizationCode, QString avatarUrl, QString nickName, QString openId,
                                      QString unionId);

 private:
  std::shared_ptr<AuthApiService> api_;
  DeviceIdReader deviceId_;
};

// One service over the process-wide aggregate's auth wrapper and the secure
// store's device id.
extern const state::Provider<std::shared_ptr<AuthService>> authServiceProvider;

}  // namespace pellbrook
