/*
 * Checks that the indexes of a question bank are created once, and that a version number kept in
 * the database then decides whether any work is done. With no usable version, the manager goes
 * through its indexes, skips those that exist, logs those that fail, and records version 1 at the
 * end.
 */
#include "data/services/database/database_index_manager.h"

#include <gtest/gtest.h>

#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"

using namespace pellbrook;

namespace {

// Automatic indexes that SQLite makes for keys are named sqlite_autoindex_ and so on, so the name
// pattern leaves them out of the count.
int indexCount(SqliteConnection& c) {
  return static_cast<int>(
      c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'")).size());
}

TEST(DatabaseIndexManagerTest, CreatesTheIndexesOnceAndRecordsTheVersion) {
  pellbrook::test::DataFolderFixture folder;
  const QString path = folder.path(QStringLiteral("bank.db"));
  pellbrook::test::writeQuestionBank(path, QStringLiteral("CREATE INDEX idx_chapter_id ON Chapter (id)"));
  SqliteConnection c(path, SqliteConnection::Mode::ReadWrite);
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 0);  // creates _metadata
  EXPECT_TRUE(c.tableExists(QStringLiteral("_metadata")));

  DatabaseIndexManager::ensureIndexesBlocking(c);
  // The 14 include idx_chapter_id, which was there beforehand and was skipped.
  EXPECT_EQ(indexCount(c), 14);
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 1);
  EXPECT_TRUE(folder.logged(QStringLiteral("  ⏭️  索引已存在: idx_chapter_id")));
  EXPECT_TRUE(folder.logged(QStringLiteral("  ✅ 创建索引: idx_question_subject_chapter ON Question(subjectid, chapterid)")));
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [IndexManager] 索引版本已更新: v1")));

  // Version 1 recorded: nothing runs, even when an index has gone.
  c.executeScript(QStringLiteral("DROP INDEX idx_question_type"));
  DatabaseIndexManager::ensureIndexesBlocking(c);
  EXPECT_EQ(indexCount(c), 13);
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [IndexManager] 索引已是最新版本 v1")));
}

TEST(DatabaseIndexManagerTest, AnUnreadableVersionCountsAsNoneAndAFailedIndexDoesNotStopTheRest) {
  pellbrook::test::DataFolderFixture folder;
  const QString path = folder.path(QStringLiteral("bank.db"));
  pellbrook::test::writeQuestionBank(path);
  SqliteConnection c(path, SqliteConnection::Mode::ReadWrite);
  c.executeScript(QStringLiteral("CREATE TABLE _metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                                 "INSERT INTO _metadata VALUES ('index_version', 'v-one');"
                                 "DROP TABLE TestPaper;"));
  // The stored text 'v-one' is no number and reads as 0, which lets the next call do its work.
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 0);
  DatabaseIndexManager::ensureIndexesBlocking(c);
  EXPECT_EQ(indexCount(c), 12);
  EXPECT_TRUE(folder.logged(QStringLiteral("  ❌ 创建索引失败: idx_testpaper_subjectid - ")));
  // The version is recorded in spite of the failures, so a later run finds version 1 and does not
  // try the absent indexes again.
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 1);
}

}  // namespace
