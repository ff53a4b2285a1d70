/*
 * Locates or migrates the user database, sets up its schema and carries an old theme setting into
 * the preferences. ensureDatabaseReady resolves the path and runs prepareBlocking off the UI
 * thread under a lock for that path; openDatabase and prepareLegacyCompatibility both start from
 * it. A missing file is no error at that stage, since opening creates it and prepareSchema then
 * fills it.
 */
#include "data/services/database/user_database_bootstrap.h"

#include <QDir>
#include <QFileInfo>

#include "core/errors/app_error.h"
#include "core/platform/preferences_store.h"
#include "data/services/app_storage_paths.h"
#include "data/services/database/database_files.h"
#include "data/services/database/database_locations.h"
#include "data/services/database/database_preparation_lock.h"
#include "data/services/database/question_database_bootstrap.h"
#include "data/services/database/shared_operation.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

SharedOperation<QString>& inFlight() {
  static SharedOperation<QString> operation;
  return operation;
}

const QString kThemeModeKey = QStringLiteral("theme_mode");
const QString kLegacyThemeKey = QStringLiteral("theme_key");

// A folder that cannot be determined is logged and skipped, so the remaining places are still
// searched.
void appendCandidate(QStringList& out, const std::function<QString()>& folder, const char* warning) {
  try {
    const QString dir = folder ? folder() : QString();
    if (!dir.isEmpty()) out << QDir(dir).filePath(QStringLiteral("user_data.db"));
  } catch (const std::exception& e) {
    LogUtils::log(QString::fromUtf8(warning) + errorText(e));
  }
}

}  // namespace

// The order matters: prepareBlocking takes the first candidate that migrates successfully,
// starting with the documents folder.
QStringList UserDatabaseBootstrap::legacyDatabaseCandidates(const QString& path) {
  const DatabaseLocations locations = DatabaseLocations::current();
  QStringList candidates;
  appendCandidate(candidates, locations.documentsFolder, "⚠️ [UserDB] 获取旧文档目录失败: ");
  appendCandidate(candidates, locations.supportFolder, "⚠️ [UserDB] 获取历史应用数据目录失败: ");
  appendCandidate(candidates, locations.databasesFolder, "⚠️ [UserDB] 获取旧数据库目录失败: ");
  return distinctCandidatesExcept(candidates, path);
}

QString UserDatabaseBootstrap::prepareBlocking(const QString& path) {
  // The folder must exist before a migration can place its temporary copy beside the target.
  QDir().mkpath(QFileInfo(path).absolutePath());
  return DatabasePreparationLock::runBlocking(path, [&] {
    const QFileInfo info(path);  // follows links
    if (info.exists()) {
      // An existing file wins over legacy candidates and is not validated here. Anything else at
      // the path, such as a folder, is an error.
      if (info.isFile()) return path;
      throw FileSystemError(QStringLiteral("用户数据库路径不是文件"), path);
    }
    QString lastError;
    for (const QString& candidate : legacyDatabaseCandidates(path)) {
      if (sameFilePath(candidate, path)) continue;
      if (!QFileInfo(candidate).isFile()) continue;
      LogUtils::log(QStringLiteral("🔄 [UserDB] 发现旧用户数据库，开始安全迁移: %1 -> %2").arg(candidate, path));
      try {
        database_files::copyValidateAndPromote(candidate, path);
        LogUtils::log(QStringLiteral("✅ [UserDB] 旧用户数据库迁移完成，原文件已保留"));
        return path;
      } catch (const std::exception& e) {
        // A failed candidate does not end the search. If the documents copy is damaged and the
        // support folder copy is sound, the second is used and the first error is only logged.
        lastError = errorText(e);
        LogUtils::log(QStringLiteral("❌ [UserDB] 迁移失败: ") + lastError);
      }
    }
    // Legacy data was found but none could be migrated. Returning the path would let openDatabase
    // create an empty file there, and the next start would take that file as existing and no
    // longer try the migration.
    if (!lastError.isEmpty()) throw DatabaseStateError(QStringLiteral("旧用户数据库迁移失败: ") + lastError);
    return path;
  });
}

QCoro::Task<QString> UserDatabaseBootstrap::resolveRuntimeDatabasePath() {
  co_return QDir(AppStoragePaths::writableDataDirectory()).filePath(QStringLiteral("user_data.db"));
}

QCoro::Task<QString> UserDatabaseBootstrap::ensureDatabaseReady() {
  return inFlight().join([]() -> QCoro::Task<QString> {
    auto pending1 = resolveRuntimeDatabasePath();
    QString path = co_await pending1;
    // Copying and checking a large file takes time, so it is kept off the UI thread.
    auto pending2 = runOffUiThread([path] { return prepareBlocking(path); });
    QString ready = co_await pending2;
    co_return ready;
  });
}

void UserDatabaseBootstrap::prepareSchema(SqliteConnection& c) {
  // SQLite reports user_version 0 until it is set, so this covers new files as well as older ones
  // that never recorded a version. The latter may already hold the tables, hence IF NOT EXISTS.
  if (c.userVersion() == 0) {
    c.transaction([&] {
      c.executeScript(QStringLiteral(
          "CREATE TABLE IF NOT EXISTS key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
          "CREATE TABLE IF NOT EXISTS note (id TEXT PRIMARY KEY, questionid TEXT NOT NULL, "
          "content TEXT NOT NULL, createTime INTEGER NOT NULL, updateTime INTEGER NOT NULL);"));
      // Set inside the same transaction as the tables: if creating them fails, the version stays 0
      // and the next open tries again.
      c.setUserVersion(kSchemaVersion);
    });
  }
  // Answers that could not reach the server yet; created on every open so
  // files of schema version 1 gain it without a version change.
  c.executeScript(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS answer_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
      "examId TEXT NOT NULL, itemId TEXT NOT NULL, body TEXT NOT NULL, createTime INTEGER NOT NULL, "
      "refusals INTEGER NOT NULL DEFAULT 0, userId TEXT NOT NULL DEFAULT '')"));
  // Outboxes written before these columns existed gain them.
  for (const auto& [name, definition] : {std::pair{"refusals", "INTEGER NOT NULL DEFAULT 0"},
                                         std::pair{"userId", "TEXT NOT NULL DEFAULT ''"}}) {
    // SQLite's ADD COLUMN has no IF NOT EXISTS form, so the column is looked up first. A table
    // just created above has both columns and is left as it is.
    const SqlRows found = c.query(QStringLiteral("SELECT 1 FROM pragma_table_info('answer_outbox') WHERE name = ?"),
                                  {QString::fromLatin1(name)});
    if (found.empty()) {
      // Names and definitions cannot be bound as parameters, so they are inserted as text from the
      // fixed list above. A NOT NULL column can only be added with a non-null default, which rows
      // already present then show.
      c.executeScript(QStringLiteral("ALTER TABLE answer_outbox ADD COLUMN %1 %2").arg(QLatin1String(name), QLatin1String(definition)));
    }
  }
  // The index only speeds up lookups, so its failure is logged and the open goes on. Failures in
  // the table steps above are passed on.
  try {
    LogUtils::log(QStringLiteral("🔧 [UserDB] 开始创建索引..."));
    c.executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_questionid ON note(questionid)"));
    LogUtils::log(QStringLiteral("✅ [UserDB] 索引创建完成"));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [UserDB] 索引创建失败: ") + errorText(e));
  }
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> UserDatabaseBootstrap::openDatabase() {
  auto pending3 = ensureDatabaseReady();
  QString path = co_await pending3;
  LogUtils::log(QStringLiteral("📁 [UserDB] 用户数据库路径: ") + path);
  // prepareSchema is handed to open() as the set-up step, so the tables do not need creating by
  // those who receive the handle.
  auto pending4 = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate, prepareSchema);
  auto db = co_await pending4;
  co_return db;
}

QString UserDatabaseBootstrap::readLegacyTheme(const QString& path) {
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  // A database without this table has no theme to carry over, and querying it would throw.
  if (!c.tableExists(QStringLiteral("key_value"))) return {};
  const SqlRows rows = c.query(QStringLiteral("SELECT value FROM key_value WHERE key = ? LIMIT 1"), {kLegacyThemeKey});
  if (rows.empty()) return {};
  const SqlValue& value = rows.front().value(0);
  return isNull(value) ? QString() : sqlValueText(value).trimmed();
}

QCoro::Task<> UserDatabaseBootstrap::prepareLegacyCompatibility(std::shared_ptr<PreferencesStore> preferences) {
  auto pending5 = ensureDatabaseReady();
  QString path = co_await pending5;
  // ensureDatabaseReady may return a path with no file yet, which the read-only connection could
  // not use. A theme already in the preferences is kept. Errors from ensureDatabaseReady itself
  // lie outside the try and reach the caller.
  if (!QFileInfo::exists(path) || preferences->contains(kThemeModeKey)) co_return;
  try {
    auto pending6 = runOffUiThread([path] { return readLegacyTheme(path); });
    QString theme = co_await pending6;
    if (!theme.isEmpty()) {
      preferences->setString(kThemeModeKey, theme);
      LogUtils::log(QStringLiteral("✅ [UserDB] 旧主题设置已迁移到偏好设置: ") + theme);
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ [UserDB] 旧主题设置迁移失败，使用默认主题: ") + errorText(e));
  }
}

}  // namespace pellbrook
