#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/sqlite/database_failures.h"

namespace pellbrook {

class PreferencesStore;
class SqliteConnection;
class SqliteDatabase;

// Finds `user_data.db` before anything opens it: an existing file is used, a
// legacy one is migrated (copy, check, rename), or else the file is created
// empty on first open. The user's own data is never replaced.
class UserDatabaseBootstrap {
 public:
  // The version the last schema step leaves (SQLite `user_version`).
  static constexpr int kSchemaVersion = 7;

  // The path of user_data.db (the file may not exist yet). Shared while running.
  static QCoro::Task<QString> ensureDatabaseReady();
  // Start-up step: prepares the file and carries a legacy theme into the preferences.
  static QCoro::Task<> prepareLegacyCompatibility(std::shared_ptr<PreferencesStore> preferences);
  // ensureDatabaseReady(), then opens the file read-write and brings its schema
  // to kSchemaVersion.
  static QCoro::Task<std::shared_ptr<SqliteDatabase>> openDatabase();

  // Schema set-up on open: the numbered steps from the file's version up to
  // kSchemaVersion, in order, each in a transaction of its own with the
  // version it reaches; then the note index. A file of a newer version than
  // kSchemaVersion is refused (DatabaseStateError) and left as it is.
  static void prepareSchema(SqliteConnection& connection);
  // The work done under the preparation lock.
  static QString prepareBlocking(const QString& runtimePath);
  static QStringList legacyDatabaseCandidates(const QString& runtimePath);
  // The trimmed legacy theme name of a user database, or an empty text.
  static QString readLegacyTheme(const QString& path);

  // A damaged file (SQLite says so, it fails its quick_check on open, or a
  // read marked it while the app ran) is refused with a DamagedFileError
  // that names it; a full disk names the folder.
  static DatabaseFailurePolicy failurePolicy(const QString& runtimePath);
  // Whether an error came from the user database being damaged.
  static bool isDamage(const std::exception_ptr& error);

  // The way forward from a damaged file: it is kept beside the runtime name
  // under a dated name (never deleted), and the next open creates a fresh
  // one. Close every handle on it first.
  struct SetAside {
    QString asidePath;
    // Answers it still held for the server (now never sent); none when the
    // damaged file could not tell.
    std::optional<int> waitingAnswers;
  };
  static QCoro::Task<SetAside> setAsideDamagedDatabase();
  static SetAside setAsideBlocking(const QString& runtimePath);
};

}  // namespace pellbrook
