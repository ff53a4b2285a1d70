/*
 * Follows the question bank from an empty data folder to an open database: seed copy, migration of
 * a legacy bank, check, indexing, and the replacement of a damaged file. Tests of the file work
 * alone call prepare(), which waits for ensureMainDatabaseReady(); those that need indexing and
 * the Ready stage open sqliteProvider through a state::Container. DataFolderFixture supplies the
 * paths, seed, stages and log lines they compare. The same binary also serves as a helper process,
 * so that two real processes can compete for one file.
 */
#include "data/storage/database/question_database_bootstrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/state/provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/database_files.h"
#include "data/storage/database/database_index_manager.h"
#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;
using pellbrook::test::DataFolderFixture;
using Stage = DatabasePreparationStage;

namespace {

// Helper-process mode: the test starts this binary twice with
// PELLBROOK_PREPARE_HELPER_SEED set; each copy waits for the start signal,
// prepares question.db (a slow seed copy) and prints what it did.
const bool helperMode = [] {
  // This lambda initializes a namespace-scope constant, so it runs before main(). A helper
  // therefore does its work and exits without starting a single test, while an ordinary run finds
  // the variable empty and carries on with helperMode false.
  const QByteArray seedFile = qgetenv("PELLBROOK_PREPARE_HELPER_SEED");
  if (seedFile.isEmpty()) return false;
  // Both helpers poll for this file every millisecond, so they begin within moments of each other
  // however long each took to start.
  const QString goFile = QString::fromUtf8(qgetenv("PELLBROOK_PREPARE_HELPER_GO"));
  while (!QFileInfo::exists(goFile)) QThread::msleep(1);
  DatabaseLocations locations;
  locations.loadSeed = [seedFile] {
    QThread::msleep(300);  // widens the window in which both could seed
    QFile f(QString::fromUtf8(seedFile));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  };
  DatabaseLocations::setForTesting(locations);
  int code = 0;
  try {
    // The path is rebuilt from LOCALAPPDATA as the parent set it, and has to name the same file
    // that the parent validates afterwards.
    const QString path = QString::fromUtf8(qgetenv("LOCALAPPDATA")) + QStringLiteral("/Ambervale/Pellbrook/question.db");
    const auto outcome = QuestionDatabaseBootstrap::prepareBlocking(path);
    std::printf("outcome=%d\n", static_cast<int>(outcome));
  } catch (const std::exception& e) {
    std::printf("error=%s\n", e.what());
    code = 1;
  }
  // std::_Exit does not flush stdio buffers, and output to a pipe is normally buffered, so without
  // this flush the parent could read nothing. It also skips static destructors, which suits a
  // process still in the middle of its static initialization.
  std::fflush(stdout);
  std::_Exit(code);
}();

int indexCount(const QString& path) {
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  return static_cast<int>(c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'")).size());
}

// Tells which source a bank came from: the legacy banks get a subject of their own with orderNum
// 1, and the seed has a known first subject. The query must find at least one row, since front()
// is taken unchecked.
QString firstSubjectName(const QString& path) {
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  return sqlValueText(c.query(QStringLiteral("SELECT name FROM Subject ORDER BY orderNum LIMIT 1")).front().value(0));
}

// A failed preparation comes out of waitFor() as an exception, which the tests of damaged input
// catch.
QString prepare() { return pellbrook::test::waitFor(QuestionDatabaseBootstrap::ensureMainDatabaseReady()); }

class QuestionDatabaseBootstrapTest : public ::testing::Test {
 protected:
  DataFolderFixture folder;
};

TEST_F(QuestionDatabaseBootstrapTest, FirstStartSeedsChecksIndexesAndReachesReady) {
  // A running test can only see false here, because the helper branch ends the process inside the
  // initializer.
  ASSERT_FALSE(helperMode);
  state::Container container;
  DatabaseHandle db = pellbrook::test::waitFor(state::awaitFuture(container, sqliteProvider));
  ASSERT_TRUE(db && db->isOpen());
  EXPECT_EQ(folder.stages(), (std::vector<Stage>{Stage::Preparing, Stage::Validating, Stage::Indexing, Stage::Ready}));

  const QString path = folder.runtimeQuestionDb();
  EXPECT_EQ(db->path(), path);
  // The temporary copy is gone once it has become the database, but the lock file stays on disk.
  // Its presence alone therefore does not mean that a preparation is running.
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".seeding")));
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".prepare.lock")));
  EXPECT_TRUE(folder.logged(
      QStringLiteral("✅ [QuestionDB] 题库复制成功，大小: %1 bytes").arg(pellbrook::test::seedDatabaseBytes().size())));
  EXPECT_EQ(indexCount(path), 14);
  {
    SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
    EXPECT_EQ(DatabaseIndexManager::indexVersion(c), 1);
  }
  container.dispose();
  EXPECT_TRUE(folder.logged(QStringLiteral("🔧 [SqliteProvider] 数据库已关闭")));

  // A second start reuses the file and skips seeding and indexing.
  const auto sizeBefore = QFileInfo(path).lastModified();
  state::Container second;
  pellbrook::test::waitFor(state::awaitFuture(second, sqliteProvider));
  EXPECT_EQ(QFileInfo(path).lastModified(), sizeBefore);
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [IndexManager] 索引已是最新版本 v1")));
  // The log spans both starts, so a single copy message shows that the second one did not seed.
  EXPECT_EQ(folder.logLines().filter(QStringLiteral("题库复制成功")).size(), 1);
}

TEST_F(QuestionDatabaseBootstrapTest, ConcurrentCallersShareOnePreparation) {
  // Both calls are made before either is awaited, so the second finds the first still in progress
  // and shares its result; the log then shows one copy from the assets.
  auto a = QuestionDatabaseBootstrap::ensureMainDatabaseReady();
  auto b = QuestionDatabaseBootstrap::ensureMainDatabaseReady();
  EXPECT_EQ(pellbrook::test::waitFor(std::move(a)), folder.runtimeQuestionDb());
  EXPECT_EQ(pellbrook::test::waitFor(std::move(b)), folder.runtimeQuestionDb());
  EXPECT_EQ(folder.logLines().filter(QStringLiteral("从 assets 复制")).size(), 1);
}

TEST_F(QuestionDatabaseBootstrapTest, APreparationForAnotherDataFolderIsNeverJoined) {
  // Still running for a data folder that is left meanwhile (a container
  // disposed while it prepared): the next caller prepares its own file.
  auto forTheLeftFolder = QuestionDatabaseBootstrap::ensureMainDatabaseReady();
  const QByteArray first = qgetenv("LOCALAPPDATA");
  // The runtime path depends on this variable at the time of the call. The new call must therefore
  // prepare otherDb itself, while the earlier task still ends with the path it began with.
  qputenv("LOCALAPPDATA", folder.path(QStringLiteral("other")).toUtf8());
  const QString otherDb = folder.path(QStringLiteral("other/Ambervale/Pellbrook/question.db"));
  EXPECT_EQ(prepare(), otherDb);
  EXPECT_TRUE(QFileInfo::exists(otherDb));
  qputenv("LOCALAPPDATA", first);
  EXPECT_EQ(pellbrook::test::waitFor(std::move(forTheLeftFolder)), folder.runtimeQuestionDb());
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("中级 软件设计师"));
}

TEST_F(QuestionDatabaseBootstrapTest, StaleTemporaryFilesAreReplaced) {
  const QString seeding = folder.runtimeQuestionDb() + QStringLiteral(".seeding");
  pellbrook::test::writeFile(seeding, "left by an interrupted start");
  prepare();
  EXPECT_FALSE(QFileInfo::exists(seeding));
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("中级 软件设计师"));

  // The same for a legacy copy: a stale .migrating never ends up as the database.
  QFile::remove(folder.runtimeQuestionDb());
  pellbrook::test::writeQuestionBank(folder.dataDir() + QStringLiteral("/pellbrook.db"),
                                     QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('old', '旧科目', 1)"));
  pellbrook::test::writeFile(folder.runtimeQuestionDb() + QStringLiteral(".migrating"), "stale");
  prepare();
  EXPECT_FALSE(QFileInfo::exists(folder.runtimeQuestionDb() + QStringLiteral(".migrating")));
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("旧科目"));
}

TEST_F(QuestionDatabaseBootstrapTest, LegacyBankBesideTheRuntimeFileIsPreferredAndKept) {
  const QString beside = folder.dataDir() + QStringLiteral("/pellbrook.db");
  pellbrook::test::writeQuestionBank(beside, QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('b', '旁边', 1)"));
  // Both banks are sound, so the order of candidates alone decides: 旁边 from the data folder has to
  // win over 文档 from the documents folder.
  pellbrook::test::writeQuestionBank(folder.documentsDir() + QStringLiteral("/question.db"),
                                     QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('d', '文档', 1)"));
  prepare();
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("旁边"));
  EXPECT_TRUE(QFileInfo::exists(beside));
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [QuestionDB] 旧题库迁移完成")));
  // A migrated file is checked while the stage stays at preparing.
  EXPECT_EQ(folder.stages(), (std::vector<Stage>{Stage::Preparing}));
}

TEST_F(QuestionDatabaseBootstrapTest, ADamagedLegacyBankIsSkippedForALaterSoundOne) {
  const QString damaged = folder.dataDir() + QStringLiteral("/pellbrook.db");
  pellbrook::test::writeFile(damaged, "not a database at all, just text that is long enough");
  // The support folder comes later in the candidate order. The failed migration of the first bank
  // is only logged, and the search goes on to this one.
  pellbrook::test::writeQuestionBank(folder.supportDir() + QStringLiteral("/pellbrook.db"),
                                     QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('s', '支持', 1)"));
  prepare();
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("支持"));
  EXPECT_TRUE(folder.logged(QStringLiteral("❌ [QuestionDB] 旧题库迁移失败: ") + damaged));
}

TEST_F(QuestionDatabaseBootstrapTest, OnlyDamagedLegacyBanksFailWithEveryReasonAndNoSeed) {
  const QString first = folder.dataDir() + QStringLiteral("/pellbrook.db");
  const QString second = folder.databasesDir() + QStringLiteral("/question.db");
  pellbrook::test::writeFile(first, "garbage one, garbage one, garbage one");
  // The two banks are bad in different ways: the first is plain text, this one a real database
  // with a damaged page. Each adds its path and reason to the one error message, in candidate
  // order and joined by " | ".
  pellbrook::test::writeFile(second, pellbrook::test::damagedDatabase(pellbrook::test::seedDatabaseBytes()));
  try {
    prepare();
    FAIL() << "preparation succeeded";
  } catch (const DatabaseStateError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("发现旧题库但所有候选迁移均失败: ") + first + QStringLiteral(": ")));
    EXPECT_TRUE(e.message().contains(QStringLiteral(" | ") + second + QStringLiteral(": "))) << e.message().toStdString();
  }
  // Once legacy banks have been found but none can be used, preparation fails instead of falling
  // back to the seed. The runtime name stays free, so a later start does not take an empty
  // replacement for the user's bank.
  EXPECT_FALSE(QFileInfo::exists(folder.runtimeQuestionDb()));
  EXPECT_FALSE(QFileInfo::exists(folder.runtimeQuestionDb() + QStringLiteral(".migrating")));
  EXPECT_FALSE(folder.logged(QStringLiteral("从 assets 复制")));
}

TEST_F(QuestionDatabaseBootstrapTest, ASeedThatFailsItsCheckLeavesNothingUnderTheRuntimeName) {
  struct Case {
    const char* name;
    QByteArray seed;
  };
  const std::vector<Case> cases = {
      {"damaged page", pellbrook::test::damagedDatabase(pellbrook::test::seedDatabaseBytes())},
      {"not a database", QByteArray(8192, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.setSeed(c.seed);
    // The seed is written and checked under its temporary name, so a bad one fails before the
    // rename, and the temporary file is removed as well.
    EXPECT_ANY_THROW(prepare());
    EXPECT_FALSE(QFileInfo::exists(folder.runtimeQuestionDb()));
    EXPECT_FALSE(QFileInfo::exists(folder.runtimeQuestionDb() + QStringLiteral(".seeding")));
  }
  // The check's own words when the file opens but is unsound.
  const QString file = folder.path(QStringLiteral("damaged.db"));
  pellbrook::test::writeFile(file, pellbrook::test::damagedDatabase(pellbrook::test::seedDatabaseBytes()));
  try {
    database_files::validateDatabase(file);
    FAIL() << "a damaged page passed the check";
  } catch (const DatabaseStateError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQLite quick_check 未通过: ")));
  } catch (const DatabaseError&) {
    // SQLite may refuse the damaged page outright; either way it is not promoted.
  }
}

TEST_F(QuestionDatabaseBootstrapTest, CandidatesNeverIncludeTheRuntimeFile) {
  auto locations = folder.locations();
  // With the support folder equal to the data folder, a question.db there would be the runtime
  // file itself, and pellbrook.db would be found twice. The expected list has no runtime file and
  // names pellbrook.db of that folder once.
  locations.supportFolder = [dir = folder.dataDir()] { return dir; };
  // A folder that cannot be found out costs only its own candidates: the error is logged and the
  // remaining folders are still listed.
  locations.documentsFolder = []() -> QString { throw FileSystemError(QStringLiteral("no documents")); };
  folder.setLocations(locations);
  const QStringList candidates = QuestionDatabaseBootstrap::legacyDatabaseCandidates(folder.runtimeQuestionDb());
  EXPECT_EQ(candidates, (QStringList{folder.dataDir() + QStringLiteral("/pellbrook.db"),
                                     folder.databasesDir() + QStringLiteral("/question.db"),
                                     folder.databasesDir() + QStringLiteral("/pellbrook.db")}));
  EXPECT_TRUE(folder.logged(QStringLiteral("⚠️ [QuestionDB] 获取旧文档目录失败: ")));
}

TEST_F(QuestionDatabaseBootstrapTest, TwoProcessesPreparingAtOnceSeedOnce) {
  const QString seedFile = folder.path(QStringLiteral("seed.db"));
  pellbrook::test::writeFile(seedFile, pellbrook::test::seedDatabaseBytes());
  const QString go = folder.path(QStringLiteral("go"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PELLBROOK_PREPARE_HELPER_SEED"), seedFile);
  env.insert(QStringLiteral("PELLBROOK_PREPARE_HELPER_GO"), go);
  env.insert(QStringLiteral("LOCALAPPDATA"), folder.path(QStringLiteral("local")));
  std::vector<std::unique_ptr<QProcess>> helpers;
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(p->waitForStarted(10000));
    helpers.push_back(std::move(p));
  }
  // Written only after both helpers have started, since one released early could finish before the
  // other had begun.
  pellbrook::test::writeFile(go, "go");
  QStringList outputs;
  for (auto& p : helpers) {
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitCode(), 0);
    // Only the last line is the helper's result; log output may come before it.
    outputs << QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last();
  }
  const QString seeded = QStringLiteral("outcome=%1").arg(static_cast<int>(QuestionDatabaseBootstrap::Outcome::Seeded));
  const QString existing = QStringLiteral("outcome=%1").arg(static_cast<int>(QuestionDatabaseBootstrap::Outcome::Existing));
  // Either process may get the lock first, so both lists are sorted before they are compared. One
  // helper must have seeded and the other found the finished file.
  outputs.sort();
  QStringList expected{seeded, existing};
  expected.sort();
  EXPECT_EQ(outputs, expected);
  EXPECT_NO_THROW(database_files::validateDatabase(folder.runtimeQuestionDb()));
}

TEST_F(QuestionDatabaseBootstrapTest, ADamagedRuntimeBankIsMovedAsideAndSeededAgain) {
  // These bytes have no SQLite header, so the existing file fails when it is checked. The same
  // start then moves it aside and seeds a new one, without needing a restart.
  pellbrook::test::writeFile(folder.runtimeQuestionDb(), QByteArray(16384, 'z'));
  state::Container container;
  DatabaseHandle db = pellbrook::test::waitFor(state::awaitFuture(container, sqliteProvider));
  ASSERT_TRUE(db);
  EXPECT_EQ(firstSubjectName(folder.runtimeQuestionDb()), QStringLiteral("中级 软件设计师"));
  const QStringList aside = QDir(folder.dataDir()).entryList({QStringLiteral("question.db.damaged-*")});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(pellbrook::test::readFile(folder.dataDir() + QLatin1Char('/') + aside.front()), QByteArray(16384, 'z'));
  EXPECT_TRUE(folder.logged(QStringLiteral("题库文件已损坏，已移至")));
  EXPECT_EQ(folder.stages().back(), Stage::Ready);

  // DatabaseService's long-lived handle opens the mended file too.
  DatabaseHandle service = pellbrook::test::waitFor(DatabaseService::database());
  // Two calls give the same handle, as the service keeps it open between calls. It is therefore
  // reset at the end, so that later tests do not receive a handle to this test's file.
  EXPECT_EQ(service, pellbrook::test::waitFor(DatabaseService::database()));
  DatabaseService::resetForTesting();
}

}  // namespace
