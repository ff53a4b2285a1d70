/*
 * Brings the indexes of a question bank up to kIndexVersion. ensureIndexesBlocking compares the
 * version stored in the _metadata table with the constant and, when it is lower, walks the index
 * list and records the new version in one transaction. Errors are caught and logged at each level,
 * so a caller sees no exception from a failed query or statement.
 */
#include "data/services/database/database_index_manager.h"

#include <QElapsedTimer>
#include <QStringList>

#include "core/errors/app_error.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// One entry of the list below. Existing indexes are recognised by name alone, so changing the
// table or columns of an entry has no effect on files that already hold that name; a changed
// definition needs a new name as well as a higher kIndexVersion.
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

// Builds the SQL by joining the parts, for example "CREATE INDEX IF NOT EXISTS
// idx_question_subject_chapter ON Question (subjectid, chapterid)". The parts are not escaped, so
// they must be plain identifiers from the fixed list.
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

// Catches its own failure so that the loop in ensureIndexesBlocking goes on to the next index, for
// example when one table is absent from the file.
void createIndexIfNotExists(SqliteConnection& c, const IndexDefinition& index) {
  const QString name = QLatin1String(index.name);
  const QString table = QLatin1String(index.table);
  const QString columns = QLatin1String(index.columns);
  if (indexExists(c, name)) {
    LogUtils::log(QStringLiteral("  ⏭️  索引已存在: ") + name);
    return;
  }
  try {
    c.executeScript(createStatement(index));
    LogUtils::log(QStringLiteral("  ✅ 创建索引: ") + name + QStringLiteral(" ON ") + table + QLatin1Char('(') +
                  columns + QLatin1Char(')'));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("  ❌ 创建索引失败: ") + name + QStringLiteral(" - ") + errorText(e));
  }
}

void setIndexVersion(SqliteConnection& c) {
  try {
    // key is the primary key of _metadata, so OR REPLACE overwrites the earlier version row
    // instead of failing on it. The table must exist by now; indexVersion creates it.
    c.executeScript(QStringLiteral("INSERT OR REPLACE INTO _metadata (key, value) VALUES ('index_version', '%1')")
                        .arg(DatabaseIndexManager::kIndexVersion));
    LogUtils::log(QStringLiteral("✅ [IndexManager] 索引版本已更新: v%1").arg(DatabaseIndexManager::kIndexVersion));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 设置索引版本失败: ") + errorText(e));
  }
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
      // Reading the version also creates the table, which setIndexVersion relies on. It happens
      // before the BEGIN in ensureIndexesBlocking and so is not part of that transaction.
      c.executeScript(QStringLiteral("CREATE TABLE _metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
      return 0;
    }
    const SqlRows rows = c.query(QStringLiteral("SELECT value FROM _metadata WHERE key='index_version'"));
    if (rows.empty()) return 0;
    bool ok = false;
    // Text that is not a whole number, such as "1.5" or "abc", counts as version 0 and leads to
    // another pass over the list.
    const int version = sqlValueText(rows.front().value(0)).trimmed().toInt(&ok);
    return ok ? version : 0;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 获取索引版本失败: ") + errorText(e));
    return 0;
  }
}

void DatabaseIndexManager::ensureIndexesBlocking(SqliteConnection& c) {
  try {
    LogUtils::log(QStringLiteral("🔧 [IndexManager] 开始检查数据库索引..."));
    const int current = indexVersion(c);
    // A file with a higher version than this build knows is left alone too. With kIndexVersion at
    // 1, a stored 1 or 2 returns here, while 0 goes on.
    if (current >= kIndexVersion) {
      LogUtils::log(QStringLiteral("✅ [IndexManager] 索引已是最新版本 v%1").arg(kIndexVersion));
      return;
    }
    LogUtils::log(QStringLiteral("🔧 [IndexManager] 当前索引版本: v%1，目标版本: v%2").arg(current).arg(kIndexVersion));
    LogUtils::log(QStringLiteral("🔧 [IndexManager] 开始创建索引..."));
    QElapsedTimer timer;
    timer.start();
    // One transaction: one journal write for all indexes. A failed CREATE
    // undoes only its own statement; the others and the version still commit.
    c.executeScript(QStringLiteral("BEGIN"));
    for (const auto& index : kIndexes) createIndexIfNotExists(c, index);
    setIndexVersion(c);
    c.executeScript(QStringLiteral("COMMIT"));
    LogUtils::log(QStringLiteral("✅ [IndexManager] 索引创建完成，耗时: %1ms").arg(timer.elapsed()));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [IndexManager] 索引创建失败: ") + errorText(e));
  }
}

}  // namespace pellbrook
