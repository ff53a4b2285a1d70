#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include <QCoro/QCoroTask>

namespace pellbrook {

class PreferencesStore;
class SqliteConnection;
class SqliteDatabase;

// Finds `user_data.db` before anything opens it: an existing file is used, a
// legacy one is migrated (copy, check, rename), or else the file is created
// empty on first open. The user's own data is never replaced.
class UserDatabaseBootstrap {
 public:
  static constexpr int kSchemaVersion = 1;

  // The path of user_data.db (the file may not exist yet). Shared while running.
  static QCoro::Task<QString> ensureDatabaseReady();
  static QCoro::Task<QString> resolveRuntimeDatabasePath();
  // Start-up step: prepares the file and carries a legacy theme into the preferences.
  static QCoro::Task<> prepareLegacyCompatibility(std::shared_ptr<PreferencesStore> preferences);
  // ensureDatabaseReady(), then opens the file read-write with schema version 1.
  static QCoro::Task<std::shared_ptr<SqliteDatabase>> openDatabase();

  // Schema set-up on open: the tables of version 1 when the file has none yet,
  // then the note index.
  static void prepareSchema(SqliteConnection& connection);
  // The work done under the preparation lock.
  static QString prepareBlocking(const QString& runtimePath);
  static QStringList legacyDatabaseCandidates(const QString& runtimePath);
  // The trimmed legacy theme name of a user database, or an empty text.
  static QString readLegacyTheme(const QString& path);
};

}  // namespace pellbrook
