// Database preparation stopped at each of its file steps in turn, as by a
// crash or a power cut, then started again: the runtime name never holds a
// half-written or unchecked file, a damaged file is never lost, and the next
// start always ends with a working database.
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include "data/storage/database/database_files.h"
#include "data/storage/database/question_database_bootstrap.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"

namespace pellbrook {
namespace {

using test::DataFolderFixture;

class CrashAt {
 public:
  explicit CrashAt(int step) { database_files::simulateCrashAtStep(step); }
  ~CrashAt() { database_files::simulateCrashAtStep(std::nullopt); }
  CrashAt(const CrashAt&) = delete;
  CrashAt& operator=(const CrashAt&) = delete;
};

// For each step in turn: a fresh data folder, `setup`, `action` stopped at
// that step, `check` of what is left, then `action` again as the next start
// and `checkAfter`. Returns how many steps the action has.
int crashAtEveryStep(const std::function<void(DataFolderFixture&)>& setup,
                     const std::function<void(DataFolderFixture&)>& action,
                     const std::function<void(DataFolderFixture&)>& check,
                     const std::function<void(DataFolderFixture&)>& checkAfter) {
  for (int step = 1; step < 100; ++step) {
    DataFolderFixture folder;
    QDir().mkpath(folder.dataDir());
    setup(folder);
    bool crashed = false;
    {
      CrashAt crash(step);
      try {
        action(folder);
      } catch (const database_files::SimulatedCrash&) {
        crashed = true;
      }
    }
    if (!crashed) return step - 1;
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    check(folder);
    action(folder);
    checkAfter(folder);
    if (::testing::Test::HasFailure()) return step;
  }
  ADD_FAILURE() << "the work never ran through";
  return 0;
}

QString subjectOf(const QString& path) {
  database_files::validateDatabase(path);
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  return sqlValueText(c.query(QStringLiteral("SELECT name FROM Subject ORDER BY orderNum LIMIT 1")).front().value(0));
}

// Under the runtime name: nothing, or a file that passes its check.
void expectNothingOrSound(const QString& path) {
  if (QFileInfo::exists(path)) {
    EXPECT_NO_THROW(database_files::validateDatabase(path));
  }
}

QStringList entries(const DataFolderFixture& folder, const QString& pattern) {
  return QDir(folder.dataDir()).entryList({pattern}, QDir::Files);
}

const QString kSeedSubject = QStringLiteral("中级 软件设计师");

TEST(DatabasePreparationCrashTest, SeedCopy) {
  const int steps = crashAtEveryStep(
      [](DataFolderFixture&) {},
      [](DataFolderFixture& f) { QuestionDatabaseBootstrap::prepareBlocking(f.runtimeQuestionDb()); },
      [](DataFolderFixture& f) { expectNothingOrSound(f.runtimeQuestionDb()); },
      [](DataFolderFixture& f) {
        EXPECT_EQ(subjectOf(f.runtimeQuestionDb()), kSeedSubject);
        EXPECT_FALSE(QFileInfo::exists(f.runtimeQuestionDb() + QStringLiteral(".seeding")));
      });
  EXPECT_GE(steps, 3);  // write, flush, rename at least
}

TEST(DatabasePreparationCrashTest, LegacyMigrationFlushesTheCopyBeforeTheRename) {
  const int steps = crashAtEveryStep(
      [](DataFolderFixture& f) {
        test::writeQuestionBank(f.dataDir() + QStringLiteral("/pellbrook.db"),
                                QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('old', '旧科目', 1)"));
        test::writeFile(f.runtimeQuestionDb() + QStringLiteral(".migrating"), "stale, from an earlier crash");
      },
      [](DataFolderFixture& f) { QuestionDatabaseBootstrap::prepareBlocking(f.runtimeQuestionDb()); },
      [](DataFolderFixture& f) {
        expectNothingOrSound(f.runtimeQuestionDb());
        EXPECT_TRUE(QFileInfo::exists(f.dataDir() + QStringLiteral("/pellbrook.db")));  // the source is never touched
      },
      [](DataFolderFixture& f) {
        EXPECT_EQ(subjectOf(f.runtimeQuestionDb()), QStringLiteral("旧科目"));
        EXPECT_FALSE(QFileInfo::exists(f.runtimeQuestionDb() + QStringLiteral(".migrating")));
      });
  EXPECT_GE(steps, 4);  // remove the stale copy, copy, flush, rename
}

// A question bank that a read found damaged is set aside and seeded again at
// the next start. Its journal goes with it: left beside the fresh file, SQLite
// would play it into the new database.
TEST(DatabasePreparationCrashTest, SettingADamagedBankAsideAndSeedingAgain) {
  const QByteArray damaged = test::damagedDatabase(test::seedDatabaseBytes());
  const QByteArray journal("a hot journal of the damaged file");
  const int steps = crashAtEveryStep(
      [&](DataFolderFixture& f) {
        test::writeFile(f.runtimeQuestionDb(), damaged);
        test::writeFile(f.runtimeQuestionDb() + QStringLiteral("-journal"), journal);
        test::writeFile(f.runtimeQuestionDb() + QStringLiteral(".repair"), "database disk image is malformed");
      },
      [](DataFolderFixture& f) { QuestionDatabaseBootstrap::prepareBlocking(f.runtimeQuestionDb()); },
      [&](DataFolderFixture& f) {
        const QString path = f.runtimeQuestionDb();
        const bool stillOld = QFileInfo::exists(path) && test::readFile(path) == damaged;
        // Either the damaged file is still there and still marked, or it was
        // set aside, whole, with its journal.
        if (stillOld) {
          EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".repair")));
        } else {
          expectNothingOrSound(path);
          const QStringList aside = entries(f, QStringLiteral("question.db.damaged-*"));
          ASSERT_FALSE(aside.isEmpty());
          EXPECT_EQ(test::readFile(f.dataDir() + QLatin1Char('/') + aside.filter(QRegularExpression(QStringLiteral("\\d$"))).first()), damaged);
          EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")) && QFileInfo::exists(path));
        }
      },
      [&](DataFolderFixture& f) {
        EXPECT_EQ(subjectOf(f.runtimeQuestionDb()), kSeedSubject);
        EXPECT_FALSE(QFileInfo::exists(f.runtimeQuestionDb() + QStringLiteral(".repair")));
        EXPECT_FALSE(QFileInfo::exists(f.runtimeQuestionDb() + QStringLiteral("-journal")));
        // The damaged file and its journal are kept, never deleted.
        const QStringList aside = entries(f, QStringLiteral("question.db.damaged-*"));
        EXPECT_EQ(aside.filter(QStringLiteral("-journal")).size(), 1);
        EXPECT_EQ(aside.size(), 2) << aside.join(' ').toStdString();
      });
  EXPECT_GE(steps, 4);
}

TEST(DatabasePreparationCrashTest, SettingADamagedUserDatabaseAside) {
  const QByteArray damaged(8192, 'u');
  const int steps = crashAtEveryStep(
      [&](DataFolderFixture& f) {
        test::writeFile(f.runtimeUserDb(), damaged);
        test::writeFile(f.runtimeUserDb() + QStringLiteral("-wal"), "its write-ahead log");
      },
      [](DataFolderFixture& f) { UserDatabaseBootstrap::setAsideBlocking(f.runtimeUserDb()); },
      [&](DataFolderFixture& f) {
        // The user's file is in one of its two places, whole; in its place
        // after the move, at most the empty file of a fresh start.
        const QStringList aside = entries(f, QStringLiteral("user_data.db.damaged-*")).filter(QRegularExpression(QStringLiteral("\\d$")));
        const bool inPlace = QFileInfo::exists(f.runtimeUserDb()) && QFileInfo(f.runtimeUserDb()).size() > 0;
        EXPECT_NE(inPlace, !aside.isEmpty());
        if (inPlace) {
          EXPECT_EQ(test::readFile(f.runtimeUserDb()), damaged);
        }
      },
      [&](DataFolderFixture& f) {
        // A fresh start, not a copy of a database an older installation left.
        EXPECT_TRUE(QFileInfo::exists(f.runtimeUserDb()));
        EXPECT_EQ(QFileInfo(f.runtimeUserDb()).size(), 0);
        EXPECT_FALSE(QFileInfo::exists(f.runtimeUserDb() + QStringLiteral("-wal")));
        const QStringList aside = entries(f, QStringLiteral("user_data.db.damaged-*")).filter(QRegularExpression(QStringLiteral("\\d$")));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::readFile(f.dataDir() + QLatin1Char('/') + aside.first()), damaged);
      });
  EXPECT_GE(steps, 2);
}

}  // namespace
}  // namespace pellbrook
