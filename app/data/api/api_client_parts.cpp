#include "data/api/api_client_parts.h"

#include "data/services/app_session.h"
#include "data/services/legacy_auth_migration_service.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"

namespace pellbrook {
namespace {

class SecureStorageTokenStore : public ApiTokenStore {
 public:
  QCoro::Task<std::optional<QString>> getAccessToken() override { return SecureStorageService::getAccessToken(); }
  QCoro::Task<std::optional<QString>> getRefreshToken() override { return SecureStorageService::getRefreshToken(); }
  QCoro::Task<QString> getDeviceId() override { return SecureStorageService::getDeviceId(); }
  QCoro::Task<bool> isGuest() override { return SecureStorageService::isGuest(); }
  QCoro::Task<> saveAccessToken(QString token) override { return SecureStorageService::saveAccessToken(std::move(token)); }
  QCoro::Task<> saveRefreshToken(QString token) override {
    return SecureStorageService::saveRefreshToken(std::move(token));
  }
  QCoro::Task<> saveVer(qint64 ver) override { return SecureStorageService::saveVer(ver); }
  QCoro::Task<> saveIsGuest(bool guest) override { return SecureStorageService::saveIsGuest(guest); }
  QCoro::Task<> clearAuth() override { return SecureStorageService::clearAuth(); }
  QCoro::Task<> clearTokens() override { return SecureStorageService::clearTokens(); }
};

class AppApiSession : public ApiSession {
 public:
  bool hasSignedInUser() override {
    const auto preferences = StorageService::sharedPreferences();
    return preferences && StorageService::hasCachedUser(*preferences);
  }
  void signedOut() override { AppSession::instance().clear(); }
  QCoro::Task<> tokenRefreshFailed() override { return LegacyAuthMigrationService::recordTokenRefreshFailure(); }
};

}  // namespace

std::shared_ptr<ApiTokenStore> secureStorageTokenStore() {
  static const auto store = std::make_shared<SecureStorageTokenStore>();
  return store;
}

std::shared_ptr<ApiSession> appApiSession() {
  static const auto session = std::make_shared<AppApiSession>();
  return session;
}

}  // namespace pellbrook
