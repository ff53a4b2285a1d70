#include "data/storage/legacy_auth_migration_service.h"

#include "data/storage/storage_service.h"

namespace pellbrook {

QCoro::Task<bool> LegacyAuthMigrationService::migrateIfNeeded() { co_return false; }

QCoro::Task<> LegacyAuthMigrationService::recordTokenRefreshFailure() {
  auto prefs = StorageService::sharedPreferences();
  if (prefs->getBool(QStringLiteral("legacy_rn_auth_migration_v1_succeeded")) != true) co_return;
  const QString key = QStringLiteral("legacy_rn_auth_migration_v1_stat_token_refresh_failed");
  prefs->setInt(key, prefs->getInt(key).value_or(0) + 1);
  // The usage report of this outcome goes to the analytics service, which is
  // switched off in this build.
}

}  // namespace pellbrook
