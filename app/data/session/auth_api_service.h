/*
 * Offers the account calls as one typed method per request, each giving a task with the server's
 * reply. The class adds no state of its own to EndpointService, so a single instance can serve all
 * callers. `sharedAuthApiService()` makes that instance, and the provider wraps the same object in
 * a shared_ptr whose deleter does nothing, so code inside and outside a provider container works
 * with one service.
 */
#pragma once

#include <optional>

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The account endpoints under "/v1/auth/". Bodies use the server's PascalCase keys.
class AuthApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getUserInfo();
  QCoro::Task<ApiResponse> getStatus();
  QCoro::Task<ApiResponse> getExternalIdentities();
  QCoro::Task<ApiResponse> getExternalCapabilities();
  QCoro::Task<ApiResponse> guestLogin(const QString& deviceId);
  // The device id has to accompany the refresh token; both go into the shared refresh body.
  QCoro::Task<ApiResponse> refresh(const QString& refreshToken, const QString& deviceId);
  QCoro::Task<ApiResponse> logout();
  QCoro::Task<ApiResponse> loginPhone(const QString& phone, const QString& password, const QString& deviceId);
  // Takes its arguments in name order, unlike `loginPhone`, which starts with the phone. All are
  // QStrings, so a swapped pair still compiles; check the order at each call.
  QCoro::Task<ApiResponse> registerAccount(const QString& code, const QString& nickName, const QString& password,
                                           const QString& phone);
  // `target` has to be a phone number, as the request always asks for an SMS.
  QCoro::Task<ApiResponse> sendCode(const QString& target, const QString& scene);
  QCoro::Task<ApiResponse> resetPassword(const QString& phone, const QString& code, const QString& newPassword);
  QCoro::Task<ApiResponse> changePassword(const QString& oldPassword, const QString& newPassword);
  QCoro::Task<ApiResponse> changePhone(const QString& newPhone);
  QCoro::Task<ApiResponse> setupPhoneLogin(const QString& code, const QString& password, const QString& phone);
  QCoro::Task<ApiResponse> bindPhone(const QString& deviceId, const QString& password, const QString& phone);
  QCoro::Task<ApiResponse> updateUserInfo(const QString& nickName);
  QCoro::Task<ApiResponse> wechatLogin(const QString& code, const QString& appId, const QString& deviceId);
  // No email and an empty email have the same effect.
  QCoro::Task<ApiResponse> appleLogin(const QString& authorizationCode, const QString& deviceId,
                                      const std::optional<QString>& email, const QString& identityToken,
                                      const QString& userIdentifier);
  // For the three optional arguments, none and "" are treated alike.
  QCoro::Task<ApiResponse> externalLogin(const QString& authorizationCode, const QString& deviceId,
                                         const QString& idempotencyKey, const std::optional<QString>& identityToken,
                                         const QString& provider, const std::optional<QString>& providerAppId,
                                         const std::optional<QString>& userIdentifier);
  QCoro::Task<ApiResponse> externalBind(const QString& authorizationCode, const QString& idempotencyKey,
                                        const std::optional<QString>& identityToken, const QString& provider,
                                        const std::optional<QString>& providerAppId,
                                        const std::optional<QString>& userIdentifier);
  QCoro::Task<ApiResponse> huaweiProfileSync(const QString& authorizationCode, const QString& avatarUrl,
                                             const QString& nickName, const QString& openId, const QString& unionId);
};

// The process-wide auth wrapper over `apiClient()`, made on first use.
AuthApiService& sharedAuthApiService();

// The process-wide auth wrapper (not owned: it lives for the process).
inline const state::Provider<std::shared_ptr<AuthApiService>> authApiServiceProvider(
    [](state::Ref&) { return std::shared_ptr<AuthApiService>(&sharedAuthApiService(), [](AuthApiService*) {}); },
    QStringLiteral("authApiServiceProvider"));

}  // namespace pellbrook
