#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/platform/secure_store.h"

namespace pellbrook {

// The sign-in token pair with the device id it was issued to.
struct AuthTokens {
  QString accessToken;
  QString deviceId;
  QString refreshToken;
  friend bool operator==(const AuthTokens&, const AuthTokens&) = default;
};

// The session's credentials and the installation's device id in the secure
// store. Every store access runs through one queue, one after another; the
// compound operations are one queued action each. When the secure store fails
// it is switched off for the rest of the process: tokens and the remembered
// password are then held in memory only, the other keys in the preferences.
class SecureStorageService {
 public:
  static QCoro::Task<std::optional<QString>> getAccessToken();
  static QCoro::Task<std::optional<QString>> getRefreshToken();
  static QCoro::Task<> saveAccessToken(QString token);
  static QCoro::Task<> saveRefreshToken(QString token);
  static QCoro::Task<> saveSid(QString sid);
  static QCoro::Task<std::optional<qint64>> getVer();
  static QCoro::Task<> saveVer(qint64 ver);
  // Made and stored on first use; the read and the creation are one action.
  static QCoro::Task<QString> getDeviceId();
  static QCoro::Task<> saveDeviceId(QString id);
  static QCoro::Task<std::optional<QString>> getSavedPassword();
  static QCoro::Task<> savePassword(QString password);
  static QCoro::Task<bool> isGuest();
  static QCoro::Task<> saveIsGuest(bool guest);
  static QCoro::Task<bool> isExplicitlySignedOut();
  static QCoro::Task<> clearAuth();
  static QCoro::Task<> clearTokens();
  static QCoro::Task<> clearAuthAndMarkExplicitlySignedOut();
  // None unless both an access token and a device id are stored; a missing
  // refresh token reads as "".
  static QCoro::Task<std::optional<AuthTokens>> readAuthTokens();
  // Writes a new token pair as one queued action.
  static QCoro::Task<> saveAuthTokens(QString accessToken, QString refreshToken);
  // Compare-and-swap of the token pair: yes when the stored record equalled
  // `expected` and now equals `next`.
  static QCoro::Task<bool> replaceAuthTokens(AuthTokens expected, AuthTokens next);

  // Runs token refreshes one at a time for every client of the store (the
  // app's API client, the mock-exam proxy).
  static QCoro::Task<> refreshInTurn(std::function<QCoro::Task<>()> refresh);

  // Whether the platform store is (still) in use.
  static bool secureStoreInUse();

  // Which platform store to open on first use (default: the OS keyring).
  static void setStoreFactory(std::function<std::shared_ptr<SecureStore>()> factory);
  // Starts over with `store` (tests); the queue is kept.
  static void resetForTesting(std::shared_ptr<SecureStore> store);
};

}  // namespace pellbrook
