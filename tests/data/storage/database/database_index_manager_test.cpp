/*
 * Exercises DatabaseIndexManager on question banks written into a test data folder. Each test
 * first calls indexVersion(), which also makes sure of the _metadata table, then
 * ensureIndexesBlocking(), which creates the missing indexes and records version 1; once that is
 * recorded, later calls do nothing. Results are judged by the number of indexes, the recorded
 * version and the log. For the locking test, LockHolder keeps a write transaction open on a second
 * connection in its own thread.
 */
#include "data/storage/database/database_index_manager.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"

using namespace pellbrook;

namespace {

// The idx prefix leaves out the indexes SQLite creates by itself for keys, whose names begin with
// sqlite_autoindex, so only named ones are counted.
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
  // The bank came with idx_chapter_id, which is matched by name and left alone, so 13 indexes are
  // new and the total is 14.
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
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 0);
  DatabaseIndexManager::ensureIndexesBlocking(c);
  // Both indexes on the dropped TestPaper table fail, which leaves 12 of 14. Version 1 is recorded
  // all the same, so a later call will not try those two again.
  EXPECT_EQ(indexCount(c), 12);
  EXPECT_TRUE(folder.logged(QStringLiteral("  ❌ 创建索引失败: idx_testpaper_subjectid - ")));
  EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 1);
}

// Another instance holding the file's write lock for `holdMs` (as the one that
// just copied the seed does while it prepares the bank).
class LockHolder {
 public:
  LockHolder(const QString& path, int holdMs) {
    // The constructor returns only after the thread has signalled that its transaction holds the
    // lock; otherwise the test could create its indexes before there was anything to wait for.
    std::promise<void> locked;
    auto lockedFuture = locked.get_future();
    thread_ = std::thread([path, holdMs, locked = std::move(locked)]() mutable {
      SqliteConnection other(path, SqliteConnection::Mode::ReadWrite);
      // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait until the
      // first write.
      other.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
      other.executeScript(QStringLiteral("CREATE TABLE other_instance (x INTEGER)"));
      locked.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      other.executeScript(QStringLiteral("COMMIT"));
    });
    lockedFuture.wait();
  }
  ~LockHolder() { thread_.join(); }

 private:
  std::thread thread_;
};

// A second instance at first start: it waits for the lock instead of failing
// every index, and a lock held beyond its patience is a failure that leaves
// the version unrecorded, so that the next open makes the indexes.
TEST(DatabaseIndexManagerTest, AFileHeldByAnotherInstanceIsWaitedForOrReportedAsFailed) {
  struct Case {
    const char* name;
    int holdMs;
    int busyTimeoutMs;
    bool made;
  };
  const Case cases[] = {
      {"the lock is let go in time", 300, 5000, true},
      {"the lock is held beyond the busy timeout", 1500, 200, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    pellbrook::test::DataFolderFixture folder;
    const QString path = folder.path(QStringLiteral("bank.db"));
    pellbrook::test::writeQuestionBank(path);
    SqliteConnection c(path, SqliteConnection::Mode::ReadWrite);
    EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 0);  // creates _metadata
    // This decides the case: with 5000 ms of patience a 300 ms hold is waited out, with 200 ms a
    // 1500 ms hold is not.
    sqlite3_busy_timeout(c.handle(), k.busyTimeoutMs);
    bool made = false;
    {
      // The inner scope ends by joining the holder's thread, so its COMMIT is done and the file is
      // free before the checks below read it, even when indexing gave up early.
      LockHolder other(path, k.holdMs);
      made = DatabaseIndexManager::ensureIndexesBlocking(c);
    }
    EXPECT_EQ(made, k.made);
    if (k.made) {
      EXPECT_EQ(indexCount(c), 14);
      EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 1);
      EXPECT_FALSE(folder.logged(QStringLiteral("❌")));
      EXPECT_TRUE(folder.logged(QStringLiteral("✅ [IndexManager] 索引创建完成")));
    } else {
      EXPECT_EQ(indexCount(c), 0);
      EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 0) << "not recorded: the next open tries again";
      EXPECT_TRUE(folder.logged(QStringLiteral("❌ [IndexManager] 索引创建失败")));
      EXPECT_FALSE(folder.logged(QStringLiteral("✅ [IndexManager] 索引创建完成")));
      // The next open, with the file free.
      EXPECT_TRUE(DatabaseIndexManager::ensureIndexesBlocking(c));
      EXPECT_EQ(indexCount(c), 14);
    }
  }
}

}  // namespace
