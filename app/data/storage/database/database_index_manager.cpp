#include "data/storage/database/database_index_manager.h"

#include <QElapsedTimer>
#include <QStringList>

#include "core/errors/app_error.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

#include <sqlite3.h>

namespace pellbrook {
namespace {

struct IndexDefinition {
  const char* name;
  const char* table;
  const char* columns;  // joined by ", "
};

// In creation order.
constexpr IndexDefinition kIndexes[] = {
    {"idx_question_subjectid", "Question", "subjectid"},
    {"idx_question_type", "Question", "type"},
    {"idx_question_knowledgepointid", "Question", "knowledgepointid"},
    {"idx_question_chapterid", "Question", "chapterid"},
    {"idx_question_testpaperid", "Question", "testpaperid"},
    {"idx_question_subject_knowledge", "Question", "subjectid, knowledgepointid"},
    {"idx_question_subject_chapter", "Question", "subjectid, chapterid"},
    {"idx_chapter_subjectid", "Chapter", "subjectid"},
    {"idx_chapter_id", "Chapter", "id"},
    {"idx_knowledgepoint_subjectid", "KnowledgePoint", "subjectid"},
    {"idx_knowledgepoint_id", "KnowledgePoint", "id"},
    {"idx_knowledgepoint_pid", "KnowledgePoint", "pid"},
    {"idx_testpaper_subjectid", "TestPaper", "subjectid"},
    {"idx_testpaper_id", "TestPaper", "id"},
};

QString createStatement(const IndexDefinition& index) {
  return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(index.name) + QStringLiteral(" ON ") +
         QLatin1String(index.table) + QStringLiteral(" (") + QLatin1String(index.columns) + QStringLiteral(")");
}

bool indexExists(SqliteConnection& c, const QString& name) {
  try {
    return !c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name=?"), {name})
                .empty();
  } catch (...) {
    return false;  // counted as missing: the CREATE ... IF NOT EXISTS decides
  }
}

// Another connection holds the file (a second instance at its first start):
// waiting longer or starting again later may succeed.
bool lockedOut(const std::exception& e) {
  const auto* db = dynamic_cast<const DatabaseError*>(&e);
  if (!db) return false;
  const int primary = db->resultCode() & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Thrown out of the transaction when the file is held elsewhere: nothing of it
// is kept, and the version stays unrecorded so that a later open tries again.
struct LockedOut {
  QString detail;
};

// Whether the index was there or made. A failure of the file's content (a
// missing table) is logged and the rest go on; a locked file ends the run.
bool createIndexIfNotExists(SqliteConnection& c, const IndexDefinition& index) {
  const QString name = QLatin1String(index.name);
  const QString table = QLatin1String(index.table);
  const QString columns = QLatin1String(index.columns);
  if (indexExists(c, name)) {
    LogUtils::log(QStringLiteral("  ⏭️  索引已存在: ") + name);
    return true;
  }
  try {
    c.executeScript(createStatement(index));
    LogUtils::log(QStringLiteral("  ✅ 创建索引: ") + name + QStringLiteral(" ON ") + table + QLatin1Char('(') +
                  columns + QLatin1Char(')'));
    return true;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("  ❌ 创建索引失败: ") + name + QStringLiteral(" - ") + errorText(e));
    if (lockedOut(e)) throw LockedOut{errorText(e)};
    return false;
  }
}

void setIndexVersion(SqliteConnection& c) {
  c.executeScript(QStringLiteral("INSERT OR REPLACE INTO _metadata (key, value) VALUES ('index_version', '%1')")
                      .arg(DatabaseIndexManager::kIndexVersion));
  LogUtils::log(QStringLiteral("✅ [IndexManager] 索引版本已更新: v%1").arg(DatabaseIndexManager::kIndexVersion));
}

}  // namespace

QStringList DatabaseIndexManager::createStatements() {
  QStringList statements;
  for (const auto& index : kIndexes) statements << createStatement(index);
  return statements;
}

int DatabaseIndexManager::indexVersion(SqliteConnection& c) {
  try {
    if (!c.tableExists(QStringLiteral("_metadata"))) {
      c.executeScript(QStringLiteral("CREATE TABLE _metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
      return 0;
    }
    const SqlRows rows = c.query(QStringLiteral("SELECT value FROM _metadata WHERE key='index_version'"));
    if (rows.empty()) return 0;
    bool ok = false;
    const int version = sqlValueText(rows.front().value(0)).trimmed().toInt(&ok);
    return ok ? version : 0;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 获取索引版本失败: ") + errorText(e));
    return 0;
  }
}

bool DatabaseIndexManager::ensureIndexesBlocking(SqliteConnection& c) {
  LogUtils::log(QStringLiteral("🔧 [IndexManager] 开始检查数据库索引..."));
  if (indexVersion(c) >= kIndexVersion) {
    LogUtils::log(QStringLiteral("✅ [IndexManager] 索引已是最新版本 v%1").arg(kIndexVersion));
    return true;
  }
  QElapsedTimer timer;
  timer.start();
  int failed = 0;
  try {
    // IMMEDIATE: the write lock is taken first, waiting out the busy timeout
    // for a connection that holds it. A deferred transaction would read first
    // and then be refused the upgrade at once, for every index.
    const bool alreadyDone = c.transaction([&] {
      // Made meanwhile by the connection that held the lock.
      if (indexVersion(c) >= kIndexVersion) return true;
      LogUtils::log(QStringLiteral("🔧 [IndexManager] 开始创建索引，目标版本: v%1").arg(kIndexVersion));
      // One transaction: one journal write for all indexes. A CREATE that the
      // file's content refuses undoes only its own statement.
      for (const auto& index : kIndexes) {
        if (!createIndexIfNotExists(c, index)) ++failed;
      }
      setIndexVersion(c);
      return false;
    });
    if (alreadyDone) {
      LogUtils::log(QStringLiteral("✅ [IndexManager] 索引已由另一个实例创建 v%1").arg(kIndexVersion));
      return true;
    }
  } catch (const LockedOut& locked) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 索引创建失败，数据库被占用，下次启动时重试: ") + locked.detail);
    return false;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 索引创建失败，下次启动时重试: ") + errorText(e));
    return false;
  }
  if (failed > 0) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 索引创建未全部完成: %1 个失败，耗时: %2ms").arg(failed).arg(timer.elapsed()));
    return false;
  }
  LogUtils::log(QStringLiteral("✅ [IndexManager] 索引创建完成，耗时: %1ms").arg(timer.elapsed()));
  return true;
}

}  // namespace pellbrook
