/*
 * Joins the API client to the app's own storage. Two adapters implement the client's interfaces by
 * passing calls on to the storage services, and two accessors hand out one shared instance of
 * each. The adapters hold no state, so what they report is what the services hold at the time of
 * the call.
 */
#include "data/api/api_client_parts.h"

#include "data/storage/app_session.h"
#include "data/storage/legacy_auth_migration_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"

namespace pellbrook {

// A store of its own has no other client.
QCoro::Task<> ApiTokenStore::refreshInTurn(std::function<QCoro::Task<>()> refresh) { co_await refresh(); }

// Empty texts would be sent as they are, so the caller first makes sure it has a refresh token and
// a device id, as refreshNow does.
Json tokenRefreshBody(const QString& refreshToken, const QString& deviceId) {
  Json body = Json::object();
  body["RefreshToken"] = toStd(refreshToken);
  body["DeviceId"] = toStd(deviceId);
  body["ClientType"] = "APP";
  return body;
}

namespace {

// The methods return the service's task without awaiting it, so no coroutine frame here refers to
// this object.
class SecureStorageTokenStore : public ApiTokenStore {
 public:
  QCoro::Task<std::optional<QString>> getAccessToken() override { return SecureStorageService::getAccessToken(); }
  QCoro::Task<std::optional<QString>> getRefreshToken() override { return SecureStorageService::getRefreshToken(); }
  QCoro::Task<QString> getDeviceId() override { return SecureStorageService::getDeviceId(); }
  QCoro::Task<bool> isGuest() override { return SecureStorageService::isGuest(); }
  QCoro::Task<std::optional<AuthTokens>> readTokens() override { return SecureStorageService::readAuthTokens(); }
  QCoro::Task<> saveTokens(QString accessToken, QString refreshToken) override {
    return SecureStorageService::saveAuthTokens(std::move(accessToken), std::move(refreshToken));
  }
  QCoro::Task<bool> replaceTokens(AuthTokens expected, AuthTokens next) override {
    return SecureStorageService::replaceAuthTokens(std::move(expected), std::move(next));
  }
  QCoro::Task<> saveVer(qint64 ver) override { return SecureStorageService::saveVer(ver); }
  // Replaces the base class's direct call: the turn is kept by the service, which other clients of
  // the same store can share.
  QCoro::Task<> refreshInTurn(std::function<QCoro::Task<>()> refresh) override {
    return SecureStorageService::refreshInTurn(std::move(refresh));
  }
  QCoro::Task<> saveIsGuest(bool guest) override { return SecureStorageService::saveIsGuest(guest); }
  QCoro::Task<> clearAuth() override { return SecureStorageService::clearAuth(); }
  QCoro::Task<> clearTokens() override { return SecureStorageService::clearTokens(); }
};

class AppApiSession : public ApiSession {
 public:
  bool hasSignedInUser() override {
    // Without preferences no user counts as signed in, which lets canAutoGuestLogin allow a guest
    // session.
    const auto preferences = StorageService::sharedPreferences();
    return preferences && StorageService::hasCachedUser(*preferences);
  }
  void signedOut() override { AppSession::instance().clear(); }
  QCoro::Task<> tokenRefreshFailed() override { return LegacyAuthMigrationService::recordTokenRefreshFailure(); }
};

}  // namespace

// Made on the first call and kept by the static pointer, so coroutines holding a copy share the
// same store.
std::shared_ptr<ApiTokenStore> secureStorageTokenStore() {
  static const auto store = std::make_shared<SecureStorageTokenStore>();
  return store;
}

// Shared in the same way as the token store above.
std::shared_ptr<ApiSession> appApiSession() {
  static const auto session = std::make_shared<AppApiSession>();
  return session;
}

}  // namespace pellbrook
