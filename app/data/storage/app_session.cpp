/*
 * Gives the process one session, whose id outlives restarts through the preferences and whose
 * token is read from them.
 */
#include "data/storage/app_session.h"

#include "data/storage/legacy_auth_migration_service.h"
#include "data/storage/storage_service.h"
#include "utils/guid.h"

namespace pellbrook {

AppSession::AppSession() : id_(Guid::newGuidStr()) {}

AppSession& AppSession::instance() {
  static AppSession session;
  return session;
}

QCoro::Task<> AppSession::init() {
  if (initialized_) co_return;
  co_await LegacyAuthMigrationService::migrateIfNeeded();
  // Another init() may have finished during the await; reading the preferences again would bring
  // back a token that clear() has dropped since.
  if (initialized_) co_return;
  auto prefs = StorageService::sharedPreferences();
  const auto storedId = prefs->getString(QStringLiteral("device_id"));
  if (storedId && !storedId->isEmpty()) {
    id_ = *storedId;
  } else {
    // No stored id yet: the one made in the constructor is kept for later starts.
    prefs->setString(QStringLiteral("device_id"), id_);
  }
  const auto legacyToken = prefs->getString(QStringLiteral("session_token"));
  if (legacyToken && !legacyToken->isEmpty()) token_ = *legacyToken;
  initialized_ = true;
}

void AppSession::resetForTesting() {
  id_ = Guid::newGuidStr();
  token_.clear();
  initialized_ = false;
}

QCoro::Task<> initAppSession() { co_await AppSession::instance().init(); }

}  // namespace pellbrook
