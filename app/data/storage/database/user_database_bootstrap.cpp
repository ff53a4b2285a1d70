#include "data/storage/database/user_database_bootstrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

#include "core/errors/app_error.h"
#include "core/platform/preferences_store.h"
#include "data/storage/app_storage_paths.h"
#include "data/storage/database/database_files.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/database/database_preparation_lock.h"
#include "data/storage/database/question_database_bootstrap.h"
#include "data/storage/database/shared_operation.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

#include <sqlite3.h>

namespace pellbrook {
namespace {

SharedOperation<QString>& inFlight() {
  static SharedOperation<QString> operation;
  return operation;
}

QString runtimePath() {
  return QDir(AppStoragePaths::writableDataDirectory()).filePath(QStringLiteral("user_data.db"));
}

// The schema of user_data.db, one numbered step per change: step N brings a
// file of version N - 1 to version N. A change is a new step at the end; a
// step is never edited once released.
struct SchemaStep {
  int version;
  const char* sql;
};

constexpr SchemaStep kSchemaSteps[] = {
    // The first tables (a legacy file without a version may hold them already).
    {1,
     "CREATE TABLE IF NOT EXISTS key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
     "CREATE TABLE IF NOT EXISTS note (id TEXT PRIMARY KEY, questionid TEXT NOT NULL, "
     "content TEXT NOT NULL, createTime INTEGER NOT NULL, updateTime INTEGER NOT NULL);"},
    // Answers that could not reach the server yet.
    {2,
     "CREATE TABLE answer_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
     "examId TEXT NOT NULL, itemId TEXT NOT NULL, body TEXT NOT NULL, createTime INTEGER NOT NULL);"},
    // How often the server refused an entry.
    {3, "ALTER TABLE answer_outbox ADD COLUMN refusals INTEGER NOT NULL DEFAULT 0;"},
    // Who answered: an entry goes out only under that user's session.
    {4, "ALTER TABLE answer_outbox ADD COLUMN userId TEXT NOT NULL DEFAULT '';"},
    // Mock exams not handed in yet: the paper, the answers as given, the time spent.
    {5,
     "CREATE TABLE mock_exam_draft (userId TEXT NOT NULL, examId TEXT NOT NULL, subjectId TEXT NOT NULL, "
     "startTime INTEGER NOT NULL, timeSpent INTEGER NOT NULL, paper TEXT NOT NULL, answers TEXT NOT NULL, "
     "updateTime INTEGER NOT NULL, PRIMARY KEY (userId, examId));"},
    // The time spent on each practice record on this machine, for a continued set.
    {6,
     "CREATE TABLE practice_time (examId TEXT PRIMARY KEY, seconds INTEGER NOT NULL, "
     "updateTime INTEGER NOT NULL);"},
    // Review cards of wrong questions: the schedule of each, per user.
    {7,
     "CREATE TABLE review_card (userId TEXT NOT NULL, questionId TEXT NOT NULL, subjectId TEXT NOT NULL, "
     "stability REAL, difficulty REAL, lastReviewDay TEXT NOT NULL, dueDay TEXT NOT NULL, "
     "reviews INTEGER NOT NULL, lapses INTEGER NOT NULL, answerTimes TEXT NOT NULL, updateTime INTEGER NOT NULL, "
     "PRIMARY KEY (userId, questionId));"
     "CREATE INDEX review_card_due ON review_card (userId, subjectId, dueDay);"},
};
static_assert(std::size(kSchemaSteps) == UserDatabaseBootstrap::kSchemaVersion);

bool hasColumn(SqliteConnection& c, const char* table, const char* column) {
  return !c.query(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                  {QString::fromLatin1(table), QString::fromLatin1(column)})
              .empty();
}

// The version an outbox made before the numbered steps shows by its columns.
int unnumberedOutboxVersion(SqliteConnection& c) {
  if (!hasColumn(c, "answer_outbox", "refusals")) return 2;
  return hasColumn(c, "answer_outbox", "userId") ? 4 : 3;
}

const QString kThemeModeKey = QStringLiteral("theme_mode");
const QString kLegacyThemeKey = QStringLiteral("theme_key");

// Left beside user_data.db when a read found it damaged while the app ran.
QString repairMarkOf(const QString& path) { return path + QStringLiteral(".repair"); }

const QString kDamagedMessage = QStringLiteral("学习记录文件已损坏，请重启应用后按提示处理");

// The whole file is read once per open: the user's own data is small, and
// damage found here gets a way forward before anything relies on the file.
void checkIntegrity(SqliteConnection& c) {
  if (QFileInfo::exists(repairMarkOf(c.path()))) {
    throw DatabaseError(QStringLiteral("marked damaged while in use"), SQLITE_CORRUPT);
  }
  const SqlRows rows = c.query(QStringLiteral("PRAGMA quick_check"));
  if (rows.size() == 1 && rows.front().size() >= 1 && sqlValueText(rows.front().value(0)).toLower() == QLatin1String("ok")) return;
  QStringList texts;
  for (const auto& row : rows) texts << row.toString();
  throw DatabaseError(QStringLiteral("quick_check: ") + texts.join(QStringLiteral(", ")).left(500), SQLITE_CORRUPT);
}

// Answers the damaged file still held for the server, if it can tell.
std::optional<int> waitingAnswersIn(const QString& path) {
  try {
    SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
    if (!c.tableExists(QStringLiteral("answer_outbox"))) return 0;
    const SqlRows rows = c.query(QStringLiteral("SELECT count(*) FROM answer_outbox WHERE kind = 'answer'"));
    if (rows.empty()) return std::nullopt;
    return int(std::get<qint64>(rows.front().value(0)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void appendCandidate(QStringList& out, const std::function<QString()>& folder, const char* warning) {
  try {
    const QString dir = folder ? folder() : QString();
    if (!dir.isEmpty()) out << QDir(dir).filePath(QStringLiteral("user_data.db"));
  } catch (const std::exception& e) {
    LogUtils::log(QString::fromUtf8(warning) + errorText(e));
  }
}

}  // namespace

QStringList UserDatabaseBootstrap::legacyDatabaseCandidates(const QString& path) {
  const DatabaseLocations locations = DatabaseLocations::current();
  QStringList candidates;
  appendCandidate(candidates, locations.documentsFolder, "⚠️ [UserDB] 获取旧文档目录失败: ");
  appendCandidate(candidates, locations.supportFolder, "⚠️ [UserDB] 获取历史应用数据目录失败: ");
  appendCandidate(candidates, locations.databasesFolder, "⚠️ [UserDB] 获取旧数据库目录失败: ");
  return distinctCandidatesExcept(candidates, path);
}

QString UserDatabaseBootstrap::prepareBlocking(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return DatabasePreparationLock::runBlocking(path, [&] {
    const QFileInfo info(path);  // follows links
    if (info.exists()) {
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
        lastError = errorText(e);
        LogUtils::log(QStringLiteral("❌ [UserDB] 迁移失败: ") + lastError);
      }
    }
    if (!lastError.isEmpty()) throw DatabaseStateError(QStringLiteral("旧用户数据库迁移失败: ") + lastError);
    return path;
  });
}

QCoro::Task<QString> UserDatabaseBootstrap::ensureDatabaseReady() {
  const QString path = runtimePath();
  return inFlight().join(
      [path]() -> QCoro::Task<QString> {
        auto preparing = runOffUiThread([path] { return prepareBlocking(path); });
        QString ready = co_await preparing;
        co_return ready;
      },
      path);
}

void UserDatabaseBootstrap::prepareSchema(SqliteConnection& c) {
  const int found = c.userVersion();
  if (found > kSchemaVersion) {
    const QString message = QStringLiteral("用户数据库来自更新版本的应用（版本 %1，本应用支持到版本 %2），请更新应用后再打开")
                                .arg(found)
                                .arg(kSchemaVersion);
    LogUtils::log(QStringLiteral("❌ [UserDB] ") + message);
    throw DatabaseStateError(message);
  }
  for (int version = found; version < kSchemaVersion;) {
    if (version == 1 && c.tableExists(QStringLiteral("answer_outbox"))) {
      // Builds from before the steps were numbered created the outbox and
      // added its columns while leaving the version at 1 (or at 0, which step
      // 1 has raised): such a file stands at the version its outbox shows,
      // recorded once so that the next open reads the number alone.
      version = unnumberedOutboxVersion(c);
      c.setUserVersion(version);
      continue;
    }
    const SchemaStep& step = kSchemaSteps[version];
    c.transaction([&] {
      c.executeScript(QString::fromUtf8(step.sql));
      c.setUserVersion(step.version);
    });
    LogUtils::log(QStringLiteral("🔧 [UserDB] 数据库结构已升级到版本 %1").arg(step.version));
    version = step.version;
  }
  try {
    LogUtils::log(QStringLiteral("🔧 [UserDB] 开始创建索引..."));
    c.executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_questionid ON note(questionid)"));
    LogUtils::log(QStringLiteral("✅ [UserDB] 索引创建完成"));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [UserDB] 索引创建失败: ") + errorText(e));
  }
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> UserDatabaseBootstrap::openDatabase() {
  auto preparingFile = ensureDatabaseReady();
  QString path = co_await preparingFile;
  LogUtils::log(QStringLiteral("📁 [UserDB] 用户数据库路径: ") + path);
  auto opening = SqliteDatabase::open(
      path, SqliteDatabase::Mode::ReadWriteCreate,
      [](SqliteConnection& c) {
        checkIntegrity(c);
        prepareSchema(c);
      },
      failurePolicy(path));
  auto db = co_await opening;
  co_return db;
}

DatabaseFailurePolicy UserDatabaseBootstrap::failurePolicy(const QString& path) {
  return DatabaseFailurePolicy{kDamagedMessage, [path](const DatabaseError& damage) {
                                 LogUtils::log(QStringLiteral("❌ [UserDB] 用户数据库已损坏: ") + damage.text());
                                 QFile mark(repairMarkOf(path));
                                 if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) mark.write(damage.text().toUtf8());
                               }};
}

bool UserDatabaseBootstrap::isDamage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const DamagedFileError& e) {
    return QFileInfo(e.path()).fileName() == QLatin1String("user_data.db");
  } catch (...) {
  }
  return false;
}

UserDatabaseBootstrap::SetAside UserDatabaseBootstrap::setAsideBlocking(const QString& path) {
  return DatabasePreparationLock::runBlocking(path, [&] {
    SetAside result;
    result.waitingAnswers = waitingAnswersIn(path);
    if (QFileInfo::exists(path)) result.asidePath = database_files::moveAside(path);
    database_files::removeIfExists(repairMarkOf(path));
    // An empty file (an empty database to SQLite) in its place: the next open
    // starts afresh instead of copying a database an older installation left
    // in one of its folders, records from before the first move.
    QFile fresh(path);
    if (!fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      throw FileSystemError(QStringLiteral("无法新建用户数据库: ") + fresh.errorString(), path);
    }
    LogUtils::log(QStringLiteral("⚠️ [UserDB] 已损坏的用户数据库已另存为: %1，将新建用户数据库").arg(result.asidePath));
    return result;
  });
}

QCoro::Task<UserDatabaseBootstrap::SetAside> UserDatabaseBootstrap::setAsideDamagedDatabase() {
  auto settingAside = runOffUiThread([path = runtimePath()] { return setAsideBlocking(path); });
  SetAside result = co_await settingAside;
  co_return result;
}

QString UserDatabaseBootstrap::readLegacyTheme(const QString& path) {
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  if (!c.tableExists(QStringLiteral("key_value"))) return {};
  const SqlRows rows = c.query(QStringLiteral("SELECT value FROM key_value WHERE key = ? LIMIT 1"), {kLegacyThemeKey});
  if (rows.empty()) return {};
  const SqlValue& value = rows.front().value(0);
  return isNull(value) ? QString() : sqlValueText(value).trimmed();
}

QCoro::Task<> UserDatabaseBootstrap::prepareLegacyCompatibility(std::shared_ptr<PreferencesStore> preferences) {
  auto preparingFile = ensureDatabaseReady();
  QString path = co_await preparingFile;
  if (!QFileInfo::exists(path) || preferences->contains(kThemeModeKey)) co_return;
  try {
    auto readingTheme = runOffUiThread([path] { return readLegacyTheme(path); });
    QString theme = co_await readingTheme;
    if (!theme.isEmpty()) {
      preferences->setString(kThemeModeKey, theme);
      LogUtils::log(QStringLiteral("✅ [UserDB] 旧主题设置已迁移到偏好设置: ") + theme);
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ [UserDB] 旧主题设置迁移失败，使用默认主题: ") + errorText(e));
  }
}

}  // namespace pellbrook
