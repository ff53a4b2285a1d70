#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "data/storage/secure_storage_service.h"

namespace pellbrook {

// Where an ApiClient reads and keeps the credentials of the session it serves.
class ApiTokenStore {
 public:
  virtual ~ApiTokenStore() = default;
  virtual QCoro::Task<std::optional<QString>> getAccessToken() = 0;
  virtual QCoro::Task<std::optional<QString>> getRefreshToken() = 0;
  // The installation's id the tokens are issued to.
  virtual QCoro::Task<QString> getDeviceId() = 0;
  virtual QCoro::Task<bool> isGuest() = 0;
  // The stored pair with its device id; none without an access token or a
  // device id.
  virtual QCoro::Task<std::optional<AuthTokens>> readTokens() = 0;
  // A new pair in one store action (a fresh sign-in), so that nobody reads
  // half of it.
  virtual QCoro::Task<> saveTokens(QString accessToken, QString refreshToken) = 0;
  // Compare-and-swap: stores `next` only while the store still holds
  // `expected`, so that a pair another client renewed meanwhile is never
  // overwritten. Yes when it stored `next`.
  virtual QCoro::Task<bool> replaceTokens(AuthTokens expected, AuthTokens next) = 0;
  virtual QCoro::Task<> saveVer(qint64 ver) = 0;
  // Runs a token refresh in its turn: refreshes of every client of the same
  // store run one at a time, so that no two spend one refresh token.
  virtual QCoro::Task<> refreshInTurn(std::function<QCoro::Task<>()> refresh);
  virtual QCoro::Task<> saveIsGuest(bool guest) = 0;
  // Forgets the whole sign-in.
  virtual QCoro::Task<> clearAuth() = 0;
  // Forgets only the token pair.
  virtual QCoro::Task<> clearTokens() = 0;
};

// The call that renews a token pair, sent alike by every client of a token
// store.
inline const QString kTokenRefreshPath = QStringLiteral("/v1/auth/refresh");
Json tokenRefreshBody(const QString& refreshToken, const QString& deviceId);

// The rest of the session an ApiClient serves.
class ApiSession {
 public:
  virtual ~ApiSession() = default;
  // A signed-in user is remembered: the client then never opens a guest
  // session by itself.
  virtual bool hasSignedInUser() = 0;
  // The server said the user is signed out.
  virtual void signedOut() = 0;
  // A token refresh failed.
  virtual QCoro::Task<> tokenRefreshFailed() = 0;
};

// The app's own: the secure store's credentials; the cached user, the legacy
// session and the legacy sign-in's bookkeeping.
std::shared_ptr<ApiTokenStore> secureStorageTokenStore();
std::shared_ptr<ApiSession> appApiSession();

}  // namespace pellbrook
