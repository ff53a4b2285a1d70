/*
 * Puts the runtime question bank in place and opens it. Preparation runs on a pool thread under
 * the file's process lock and takes the first case that applies: reseed a marked file, keep an
 * existing one, migrate a legacy copy or write the seed. Opening probes the tables, and damage
 * found there leads to one replacement and one more open. Damage reported later through the
 * failure policy only leaves a mark, which the next preparation acts on.
 */
#include "data/storage/database/question_database_bootstrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/errors/app_error.h"
#include "data/storage/app_storage_paths.h"
#include "data/storage/database/database_files.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/database/database_preparation_lock.h"
#include "data/storage/database/database_preparation_stage.h"
#include "data/storage/database/shared_operation.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

#include <sqlite3.h>

namespace pellbrook {
namespace {

// One object for the whole process, so its callers meet here; other processes are held off by the
// preparation lock.
SharedOperation<QString>& inFlight() {
  static SharedOperation<QString> operation;
  return operation;
}

QString runtimePath() {
  return QDir(AppStoragePaths::writableDataDirectory()).filePath(QStringLiteral("question.db"));
}

// An unset function counts as no folder, and one that throws is logged and skipped, so one
// unavailable location does not end the search in the others.
void appendCandidates(QStringList& out, const std::function<QString()>& folder, const char* warning) {
  QString dir;
  try {
    dir = folder ? folder() : QString();
  } catch (const std::exception& e) {
    LogUtils::log(QString::fromUtf8(warning) + errorText(e));
    return;
  }
  if (dir.isEmpty()) return;
  for (const char* name : {"question.db", "pellbrook.db"}) out << QDir(dir).filePath(QLatin1String(name));
}

// True when a legacy database was migrated; throws when some existed but none migrated.
bool migrateLegacyDatabaseIfNeeded(const QString& path) {
  // The first candidate that copies and passes its check wins. If two files are found and only the
  // second migrates, the result is true and the first failure is just logged. If both fail, the
  // throw keeps the caller from covering the user's old data with a seed.
  QStringList failures;
  bool failed = false;
  for (const QString& candidate : QuestionDatabaseBootstrap::legacyDatabaseCandidates(path)) {
    if (sameFilePath(candidate, path)) continue;
    // A path with no file is not a failure: when no legacy file exists at all, the result is false
    // and the caller seeds.
    if (!QFileInfo(candidate).isFile()) continue;
    LogUtils::log(QStringLiteral("🔄 [QuestionDB] 发现旧题库，开始迁移: %1 -> %2").arg(candidate, path));
    try {
      database_files::copyValidateAndPromote(candidate, path);
      LogUtils::log(QStringLiteral("✅ [QuestionDB] 旧题库迁移完成"));
      return true;
    } catch (const std::exception& e) {
      failures << candidate + QStringLiteral(": ") + errorText(e);
      LogUtils::log(QStringLiteral("❌ [QuestionDB] 旧题库迁移失败: %1, %2").arg(candidate, errorText(e)));
      failed = true;
    }
  }
  if (failed && !failures.isEmpty()) {
    throw DatabaseStateError(QStringLiteral("发现旧题库但所有候选迁移均失败: ") + failures.join(QStringLiteral(" | ")));
  }
  return false;
}

void copySeedDatabase(const QString& path) {
  LogUtils::log(QStringLiteral("🔧 [QuestionDB] 运行时题库不存在，从 assets 复制..."));
  const QByteArray bytes = DatabaseLocations::current().loadSeed();
  database_files::writeValidateAndPromote(bytes, path, [] {
    databasePreparationStage().set(DatabasePreparationStage::Validating);
  });
  LogUtils::log(QStringLiteral("✅ [QuestionDB] 题库复制成功，大小: %1 bytes").arg(QFileInfo(path).size()));
}

// A file that SQLite cannot read as a database, or that lacks the question
// table, is damaged beyond use; anything else (a locked file, a full disk) is not.
bool isDamage(const DatabaseError& e) { return isDamageResult(e.resultCode()); }

// Left beside question.db when a read found it damaged while the app ran:
// the next start sets the file aside and prepares the question bank again.
QString repairMarkOf(const QString& path) { return path + QStringLiteral(".repair"); }

void markForRepair(const QString& path, const DatabaseError& damage) {
  LogUtils::log(QStringLiteral("❌ [QuestionDB] 读取题库时发现文件损坏，下次启动时将重新准备: %1").arg(damage.text()));
  // prepareBlocking looks only at whether the mark exists; the text inside is just information.
  QFile mark(repairMarkOf(path));
  if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) mark.write(damage.text().toUtf8());
}

// Sets a damaged runtime file aside (never deleted) and copies the seed. The
// mark goes once the damaged file is out of the way and before the seed is in
// place: a crash in between never sets a fresh seed aside as damaged.
void reseed(const QString& path) {
  // The file is already gone when an earlier run stopped after moving it; the mark still leads
  // here, and only the seed is left to copy.
  if (QFileInfo::exists(path)) {
    const QString aside = database_files::moveAside(path);
    LogUtils::log(QStringLiteral("⚠️ [QuestionDB] 题库文件已损坏，已移至: %1，重新从 assets 复制").arg(aside));
  }
  // A stop right after this leaves neither mark nor file, so the next preparation looks for legacy
  // files and then seeds.
  database_files::removeIfExists(repairMarkOf(path));
  copySeedDatabase(path);
}

void probeQuestionBank(SqliteConnection& c) {
  // An empty file is a valid SQLite database and passes quick_check, so the tables are looked up
  // by name. SQLITE_CORRUPT makes their absence count as damage.
  if (!c.tableExists(QStringLiteral("Question")) || !c.tableExists(QStringLiteral("Subject"))) {
    throw DatabaseError(QStringLiteral("the question bank has no Question or Subject table"), SQLITE_CORRUPT);
  }
  // Reads the root pages of the tables the app starts with.
  c.query(QStringLiteral("SELECT id FROM Subject LIMIT 1"));
  // A table without rows passes; only a read that fails throws.
  c.query(QStringLiteral("SELECT id FROM Question LIMIT 1"));
}

}  // namespace

// Compares cleaned absolute paths as text: "data/../question.db" equals "question.db", but
// symbolic links are not resolved, so two names for one file can differ.
bool sameFilePath(const QString& a, const QString& b) {
  const QString ca = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
  const QString cb = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
#ifdef _WIN32
  return ca.compare(cb, Qt::CaseInsensitive) == 0;
#else
  return ca == cb;
#endif
}

// Keeps the first of equal paths and the given order, which decides what migration tries first.
QStringList distinctCandidatesExcept(const QStringList& candidates, const QString& runtimePath) {
  QStringList unique;
  for (const QString& c : candidates) {
    if (sameFilePath(c, runtimePath)) continue;
    if (std::none_of(unique.begin(), unique.end(), [&](const QString& u) { return sameFilePath(u, c); })) {
      unique << c;
    }
  }
  return unique;
}

// The order is the order of preference. Three folders with two names each plus the first entry
// give at most 7 paths. If the support folder is also the runtime folder, its question.db drops
// out as the runtime file and its pellbrook.db as a repeat, leaving 5.
QStringList QuestionDatabaseBootstrap::legacyDatabaseCandidates(const QString& path) {
  const DatabaseLocations locations = DatabaseLocations::current();
  QStringList candidates;
  candidates << QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("pellbrook.db"));
  appendCandidates(candidates, locations.documentsFolder, "⚠️ [QuestionDB] 获取旧文档目录失败: ");
  appendCandidates(candidates, locations.supportFolder, "⚠️ [QuestionDB] 获取历史应用数据目录失败: ");
  appendCandidates(candidates, locations.databasesFolder, "⚠️ [QuestionDB] 获取旧数据库目录失败: ");
  return distinctCandidatesExcept(candidates, path);
}

DatabaseFailurePolicy QuestionDatabaseBootstrap::failurePolicy(const QString& path) {
  // The handler keeps its own copy of the path, as it can be called long after this function
  // returns.
  return DatabaseFailurePolicy{QStringLiteral("题库文件已损坏，重启应用后将自动重新准备题库"),
                               [path](const DatabaseError& damage) { markForRepair(path, damage); }};
}

QuestionDatabaseBootstrap::Outcome QuestionDatabaseBootstrap::prepareBlocking(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return DatabasePreparationLock::runBlocking(path, [&] {
    // Tested before the file itself, because a marked file is normally still there and would
    // otherwise be returned as Existing. All these checks run under the lock, so a process that
    // had to wait sees what the other one put in place.
    if (QFileInfo::exists(repairMarkOf(path))) {
      reseed(path);
      return Outcome::Repaired;
    }
    // Accepted without a check here; the probe in openRuntimeDatabase is what finds damage in it.
    if (QFileInfo::exists(path)) return Outcome::Existing;
    if (migrateLegacyDatabaseIfNeeded(path)) return Outcome::Migrated;
    copySeedDatabase(path);
    return Outcome::Seeded;
  });
}

void QuestionDatabaseBootstrap::replaceDamagedBlocking(const QString& path) {
  DatabasePreparationLock::runBlocking(path, [&] {
    // Another process may have mended it meanwhile.
    bool sound = false;
    // Two processes may both find the damage. The first replaces the file; the second, having
    // waited for the lock, must recognise the new file as sound or it would set a fresh seed
    // aside.
    if (QFileInfo::exists(path)) {
      try {
        // quick_check covers the file's structure and the probe covers the tables; a file has to
        // pass both to be kept.
        database_files::validateDatabase(path);
        SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
        probeQuestionBank(c);
        sound = true;
      } catch (const std::exception&) {
      }
    }
    if (sound) {
      // The damage that marked it has been dealt with meanwhile.
      database_files::removeIfExists(repairMarkOf(path));
    } else {
      reseed(path);
    }
  });
}

QCoro::Task<QString> QuestionDatabaseBootstrap::ensureMainDatabaseReady() {
  const QString path = runtimePath();
  // The lambda is a coroutine that reads its captured path after a suspension, so the lambda
  // object has to outlive the task.
  return inFlight().join(
      [path]() -> QCoro::Task<QString> {
        databasePreparationStage().set(DatabasePreparationStage::Preparing);
        auto preparing = runOffUiThread([path] { return prepareBlocking(path); });
        co_await preparing;
        co_return path;
      },
      path);
}

// The parameters are taken by value because the coroutine still uses them after it has been
// suspended.
QCoro::Task<std::shared_ptr<SqliteDatabase>> QuestionDatabaseBootstrap::openRuntimeDatabase(
    QString path, std::function<void(SqliteConnection&)> afterProbe) {
  // Used for both opens, so a replaced file must pass the same probe, and afterProbe can run again
  // on the new file.
  const SqliteDatabase::OnOpen onOpen = [afterProbe](SqliteConnection& c) {
    probeQuestionBank(c);
    if (afterProbe) afterProbe(c);
  };
  // Carries the message out of the handlers, since co_await is not allowed inside a catch block.
  QString reason;
  try {
    auto opening = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite, onOpen, failurePolicy(path));
    auto db = co_await opening;
    co_return db;
  } catch (const DamagedFileError& e) {
    reason = e.text();
  } catch (const DatabaseError& e) {
    // A locked file or a full disk goes to the caller: replacing the question bank would not cure
    // it.
    if (!isDamage(e)) throw;
    reason = e.text();
  }
  // The question bank can be derived again; a damaged one must not lock the user out.
  LogUtils::log(QStringLiteral("❌ [QuestionDB] 题库文件无法使用: %1").arg(reason));
  databasePreparationStage().set(DatabasePreparationStage::Preparing);
  auto replacingDamaged = runOffUiThread([path] { replaceDamagedBlocking(path); });
  co_await replacingDamaged;
  // Not caught here: a second failure reaches the caller, so a file that keeps failing cannot
  // cause an endless round of replacements.
  auto reopening = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite, onOpen, failurePolicy(path));
  auto db = co_await reopening;
  co_return db;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> QuestionDatabaseBootstrap::openMainDatabase() {
  auto preparingFile = ensureMainDatabaseReady();
  // Preparation has to finish first, as it may move or create the file that is opened next.
  QString path = co_await preparingFile;
  auto opening = openRuntimeDatabase(path);
  auto db = co_await opening;
  co_return db;
}

}  // namespace pellbrook
