#pragma once

#include <QCoro/QCoroTask>

namespace pellbrook {

// The hook for moving an older app's sign-in over. This platform has nothing to
// migrate; it only counts token refresh failures after an earlier migration.
class LegacyAuthMigrationService {
 public:
  static QCoro::Task<bool> migrateIfNeeded();
  static QCoro::Task<> recordTokenRefreshFailure();
};

}  // namespace pellbrook
