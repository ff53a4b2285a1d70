/*
 * Exercises how the user database is created, migrated, upgraded and refused. Tests put a file at
 * the legacy or the runtime path, then run the bootstrap directly or open the database through
 * userSqliteProvider, and look at the resulting file, preferences, log or error. Files of older
 * versions are built from SQL fragments that stack up as the schema grew, each with a row or value
 * that must survive. Damaged files and files of a newer app must keep their bytes.
 */
#include "data/storage/database/user_database_bootstrap.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/platform/preferences_store.h"
#include "core/state/provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/database_files.h"
#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;
using pellbrook::test::DataFolderFixture;

namespace {

// These lists are compared in order, and columnsOf returns columns in table order. New columns of
// answer_outbox therefore belong at the end, where ALTER TABLE puts them, so that a new file and
// an upgraded one end up alike.
const QStringList kOutboxColumns = {"seq", "kind", "examId", "itemId", "body", "createTime", "refusals", "userId"};
const QStringList kMockExamDraftColumns = {"userId", "examId", "subjectId", "startTime", "timeSpent", "paper", "answers", "updateTime"};
const QStringList kPracticeTimeColumns = {"examId", "seconds", "updateTime"};
const QStringList kReviewCardColumns = {"userId",        "questionId", "subjectId", "stability",   "difficulty", "lastReviewDay",
                                        "dueDay",        "reviews",    "lapses",    "answerTimes", "updateTime"};

QStringList columnsOf(SqliteConnection& c, const char* table) {
  QStringList names;
  for (const SqlRow& row : c.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                                   {QString::fromLatin1(table)})) {
    names << std::get<QString>(row.value(0));
  }
  return names;
}

// The schema of each version this app has written, as those builds wrote it.
const char* const kKeyValueAndNote =
    "CREATE TABLE key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE note (id TEXT PRIMARY KEY, questionid TEXT NOT NULL, content TEXT NOT NULL, "
    "createTime INTEGER NOT NULL, updateTime INTEGER NOT NULL);"
    "INSERT INTO key_value VALUES ('practice_swipe_paging', 'true');"
    "INSERT INTO note VALUES ('n1', 'q1', '[]', 1, 2);";
// The one row has no refusals or userId yet. After an upgrade it must still be there, with those
// columns filled by their defaults, 0 and the empty text.
const char* const kOutboxOfVersion2 =
    "CREATE TABLE answer_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, examId TEXT NOT NULL, "
    "itemId TEXT NOT NULL, body TEXT NOT NULL, createTime INTEGER NOT NULL);"
    "INSERT INTO answer_outbox (kind, examId, itemId, body, createTime) VALUES ('answer', 'e1', 'q1', '{}', 5);";
// The value 2 differs from the default 0, so a test can tell a kept column from one that was added
// afresh during the upgrade.
const char* const kRefusals = "ALTER TABLE answer_outbox ADD COLUMN refusals INTEGER NOT NULL DEFAULT 0;"
                              "UPDATE answer_outbox SET refusals = 2;";
// As with refusals, 'u1' differs from the column's default, so losing the stored value would show.
const char* const kUserId = "ALTER TABLE answer_outbox ADD COLUMN userId TEXT NOT NULL DEFAULT '';"
                            "UPDATE answer_outbox SET userId = 'u1';";
const char* const kMockExamDraft =
    "CREATE TABLE mock_exam_draft (userId TEXT NOT NULL, examId TEXT NOT NULL, subjectId TEXT NOT NULL, "
    "startTime INTEGER NOT NULL, timeSpent INTEGER NOT NULL, paper TEXT NOT NULL, answers TEXT NOT NULL, "
    "updateTime INTEGER NOT NULL, PRIMARY KEY (userId, examId));"
    "INSERT INTO mock_exam_draft VALUES ('u1', 'm1', 's1', 1, 60, '[]', '[]', 2);";
const char* const kPracticeTime =
    "CREATE TABLE practice_time (examId TEXT PRIMARY KEY, seconds INTEGER NOT NULL, updateTime INTEGER NOT NULL);"
    "INSERT INTO practice_time VALUES ('e1', 90, 3);";

QString schemaOf(std::initializer_list<const char*> parts, int userVersion) {
  QString sql;
  for (const char* part : parts) sql += QString::fromUtf8(part);
  return sql + QStringLiteral("PRAGMA user_version = %1;").arg(userVersion);
}

// The folder must be declared before the preferences, whose initializer asks it for a path.
// Members are built in declaration order, so swapping the two would use the folder before it
// exists.
class UserDatabaseBootstrapTest : public ::testing::Test {
 protected:
  DataFolderFixture folder;
  std::shared_ptr<PreferencesStore> preferences = PreferencesStore::open(folder.path(QStringLiteral("prefs")));

  // The value is pasted into the SQL text, so each single quote in it is doubled. The path is a
  // parameter because one test needs the table in the legacy file and another in the runtime file.
  void writeLegacyTheme(const QString& path, const QString& value) {
    pellbrook::test::writeDatabase(
        path, QStringLiteral("CREATE TABLE key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                             "INSERT INTO key_value VALUES ('theme_key', '%1');")
                  .arg(QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))));
  }
};

// Goes through the provider and not the bootstrap alone, so this also shows that opening the
// database runs the schema steps.
TEST_F(UserDatabaseBootstrapTest, ANewFileGetsEveryStepAndTheNoteIndex) {
  state::Container container;
  DatabaseHandle db = pellbrook::test::waitFor(state::awaitFuture(container, userSqliteProvider));
  EXPECT_EQ(db->path(), folder.runtimeUserDb());
  // The container is disposed before the file is opened again, so the checks below read what
  // reached the file through a connection of their own.
  container.dispose();
  SqliteConnection c(folder.runtimeUserDb(), SqliteConnection::Mode::ReadOnly);
  EXPECT_EQ(c.userVersion(), UserDatabaseBootstrap::kSchemaVersion);
  EXPECT_TRUE(c.tableExists(QStringLiteral("key_value")));
  EXPECT_TRUE(c.tableExists(QStringLiteral("note")));
  EXPECT_EQ(columnsOf(c, "answer_outbox"), kOutboxColumns);
  EXPECT_EQ(columnsOf(c, "mock_exam_draft"), kMockExamDraftColumns);
  EXPECT_EQ(columnsOf(c, "practice_time"), kPracticeTimeColumns);
  EXPECT_EQ(columnsOf(c, "review_card"), kReviewCardColumns);
  EXPECT_FALSE(c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='idx_note_questionid'")).empty());
  EXPECT_TRUE(folder.logged(QStringLiteral("📁 [UserDB] 用户数据库路径: ") + folder.runtimeUserDb()));
}

TEST_F(UserDatabaseBootstrapTest, ALegacyUserDatabaseIsMigratedAndKept) {
  const QString legacy = folder.documentsDir() + QStringLiteral("/user_data.db");
  writeLegacyTheme(legacy, QStringLiteral("Teal"));
  const QString path = pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_TRUE(QFileInfo::exists(legacy));
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [UserDB] 旧用户数据库迁移完成，原文件已保留")));
}

// 5000 equal letters carry no SQLite header, so the legacy file exists but cannot be read as a
// database.
TEST_F(UserDatabaseBootstrapTest, OnlyDamagedLegacyFilesFailWithTheLastError) {
  pellbrook::test::writeFile(folder.documentsDir() + QStringLiteral("/user_data.db"), QByteArray(5000, 'q'));
  try {
    pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
    // FAIL returns from the test and does not throw an AppError, so the handler below cannot hide
    // it.
    FAIL() << "migration succeeded";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("旧用户数据库迁移失败: "))) << e.message().toStdString();
  }
  // A failed migration must leave nothing at the runtime path, or a later start would find a file
  // there and take it for the user's database.
  EXPECT_FALSE(QFileInfo::exists(folder.runtimeUserDb()));
}

TEST_F(UserDatabaseBootstrapTest, APathThatIsAFolderFails) {
  // mkpath makes a directory at the very path where the file is expected.
  QDir().mkpath(folder.runtimeUserDb());
  try {
    pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
    FAIL() << "a folder was accepted";
  } catch (const FileSystemError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("用户数据库路径不是文件"));
    EXPECT_EQ(e.path(), folder.runtimeUserDb());
  }
}

TEST_F(UserDatabaseBootstrapTest, LegacyThemeIsCarriedIntoThePreferences) {
  struct Case {
    const char* name;
    std::optional<QString> stored;    // legacy theme_key value; none: no row
    std::optional<QString> existing;  // theme_mode already in the preferences
    std::optional<QString> expected;
  };
  const std::vector<Case> cases = {
      {"trimmed", QStringLiteral("  Teal  "), std::nullopt, QStringLiteral("Teal")},
      {"blank", QStringLiteral("   "), std::nullopt, std::nullopt},
      {"preferences win", QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Blue")},
      {"no row", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one folder and one preferences store, so both are reset first. Without that, the
    // "Teal" carried over by the first case would count as an existing choice in the "blank" case.
    QFile::remove(folder.runtimeUserDb());
    preferences->remove(QStringLiteral("theme_mode"));
    if (c.stored) {
      // The theme is written to the runtime file, because prepareLegacyCompatibility looks for the
      // old key there.
      writeLegacyTheme(folder.runtimeUserDb(), *c.stored);
    } else {
      pellbrook::test::writeDatabase(folder.runtimeUserDb(),
                                     QStringLiteral("CREATE TABLE key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    }
    // Set before the call, so that a stored "Red" meets an existing "Blue" and has to give way to
    // it.
    if (c.existing) preferences->setString(QStringLiteral("theme_mode"), *c.existing);
    pellbrook::test::waitFor(UserDatabaseBootstrap::prepareLegacyCompatibility(preferences));
    EXPECT_EQ(preferences->getString(QStringLiteral("theme_mode")), c.expected);
  }
}

TEST_F(UserDatabaseBootstrapTest, AnUnreadableLegacyThemeIsLoggedAndIgnored) {
  pellbrook::test::writeDatabase(folder.runtimeUserDb(), QStringLiteral("CREATE TABLE other (x)"));
  pellbrook::test::writeFile(folder.runtimeUserDb(), QByteArray(4096, 'n'));
  // An unreadable file is no error at this step: it ends in a log line and theme_mode stays unset.
  // Opening the same kind of file through the provider does throw, as the next test shows.
  EXPECT_NO_THROW(pellbrook::test::waitFor(UserDatabaseBootstrap::prepareLegacyCompatibility(preferences)));
  EXPECT_FALSE(preferences->contains(QStringLiteral("theme_mode")));
  EXPECT_TRUE(folder.logged(QStringLiteral("⚠️ [UserDB] 旧主题设置迁移失败，使用默认主题: ")));
}

TEST_F(UserDatabaseBootstrapTest, ADamagedUserDatabaseIsReportedAndNeverReplaced) {
  const QByteArray damaged(8192, 'u');
  pellbrook::test::writeFile(folder.runtimeUserDb(), damaged);
  state::Container container;
  EXPECT_THROW(pellbrook::test::waitFor(state::awaitFuture(container, userSqliteProvider)), DatabaseError);
  // Comparing all the bytes shows that the failed open neither repaired, truncated nor recreated
  // the file.
  EXPECT_EQ(pellbrook::test::readFile(folder.runtimeUserDb()), damaged);
}

TEST_F(UserDatabaseBootstrapTest, AFileOfEveryOlderVersionIsBroughtUpToDateKeepingItsData) {
  struct Case {
    const char* name;
    QString schema;
    // False where the starting schema has no answer_outbox; the upgrade then creates the table
    // empty.
    bool hasOutboxRow;
    qint64 refusals;  // of the outbox row afterwards
    const char* userId;
  };
  // Each case expects exactly what its fragments stored. Version 3 has refusals but no userId, so
  // its row ends with 2 and an empty user. In files numbered 0 or 1 the outbox may already have
  // later columns, so the number alone does not tell which columns to add: "version 1 holding the
  // outbox of version 4" must keep both 2 and "u1".
  const std::vector<Case> cases = {
      {"version 0: a legacy file that never had a version", schemaOf({kKeyValueAndNote}, 0), false, 0, ""},
      {"version 1", schemaOf({kKeyValueAndNote}, 1), false, 0, ""},
      {"version 2", schemaOf({kKeyValueAndNote, kOutboxOfVersion2}, 2), true, 0, ""},
      {"version 3", schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals}, 3), true, 2, ""},
      // Builds from before the numbered steps changed the outbox but left version 1.
      {"version 1 holding the outbox of version 2", schemaOf({kKeyValueAndNote, kOutboxOfVersion2}, 1), true, 0, ""},
      {"version 0 holding the outbox of version 3", schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals}, 0), true, 2,
       ""},
      {"version 1 holding the outbox of version 3", schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals}, 1), true,
       2, ""},
      {"version 1 holding the outbox of version 4",
       schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals, kUserId}, 1), true, 2, "u1"},
      {"version 4", schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals, kUserId}, 4), true, 2, "u1"},
      {"version 5", schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals, kUserId, kMockExamDraft}, 5), true, 2,
       "u1"},
      {"version 6",
       schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals, kUserId, kMockExamDraft, kPracticeTime}, 6), true, 2,
       "u1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(folder.runtimeUserDb());
    pellbrook::test::writeDatabase(folder.runtimeUserDb(), c.schema);
    {
      // The inner scope closes the read-write connection before the file is opened again for
      // checking.
      SqliteConnection connection(folder.runtimeUserDb(), SqliteConnection::Mode::ReadWrite);
      UserDatabaseBootstrap::prepareSchema(connection);
    }
    SqliteConnection db(folder.runtimeUserDb(), SqliteConnection::Mode::ReadOnly);
    EXPECT_EQ(db.userVersion(), UserDatabaseBootstrap::kSchemaVersion);
    EXPECT_EQ(columnsOf(db, "answer_outbox"), kOutboxColumns);
    EXPECT_EQ(columnsOf(db, "mock_exam_draft"), kMockExamDraftColumns);
    EXPECT_EQ(columnsOf(db, "practice_time"), kPracticeTimeColumns);
    EXPECT_EQ(columnsOf(db, "review_card"), kReviewCardColumns);
    EXPECT_EQ(db.query(QStringLiteral("SELECT value FROM key_value WHERE key = 'practice_swipe_paging'")).size(), 1u);
    EXPECT_EQ(db.query(QStringLiteral("SELECT content FROM note WHERE id = 'n1'")).size(), 1u);
    const SqlRows outbox = db.query(QStringLiteral("SELECT examId, refusals, userId FROM answer_outbox"));
    // Must be an ASSERT, since front() below needs a row. It also catches a row that was
    // duplicated while the table was upgraded.
    ASSERT_EQ(outbox.size(), c.hasOutboxRow ? 1u : 0u);
    if (c.hasOutboxRow) {
      EXPECT_EQ(std::get<QString>(outbox.front().value(0)), QStringLiteral("e1"));
      EXPECT_EQ(std::get<qint64>(outbox.front().value(1)), c.refusals);
      EXPECT_EQ(std::get<QString>(outbox.front().value(2)), QString::fromUtf8(c.userId));
    }
    EXPECT_FALSE(
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='idx_note_questionid'")).empty());
  }
}

// From version 2 on, the number decides which steps run. Step 3 tries to add refusals again,
// SQLite rejects the duplicate column, and the error reaches the caller.
TEST_F(UserDatabaseBootstrapTest, AStepThatFailsLeavesTheFileAtTheVersionBeforeIt) {
  // Version 2 by its number, yet already holding a column that step 3 adds.
  pellbrook::test::writeDatabase(folder.runtimeUserDb(), schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals}, 2));
  {
    SqliteConnection connection(folder.runtimeUserDb(), SqliteConnection::Mode::ReadWrite);
    EXPECT_THROW(UserDatabaseBootstrap::prepareSchema(connection), DatabaseError);
  }
  SqliteConnection db(folder.runtimeUserDb(), SqliteConnection::Mode::ReadOnly);
  EXPECT_EQ(db.userVersion(), 2);
  // The missing userId shows that no step after the failed one ran.
  EXPECT_EQ(columnsOf(db, "answer_outbox"),
            (QStringList{"seq", "kind", "examId", "itemId", "body", "createTime", "refusals"}));
}

TEST_F(UserDatabaseBootstrapTest, AFileOfANewerAppIsRefusedAndLeftAsItIs) {
  // Derived from the current constant, so the file stays one version ahead whenever the schema
  // grows.
  const int newer = UserDatabaseBootstrap::kSchemaVersion + 1;
  pellbrook::test::writeDatabase(
      folder.runtimeUserDb(),
      schemaOf({kKeyValueAndNote, kOutboxOfVersion2, kRefusals, kUserId, "CREATE TABLE later (x TEXT);"}, newer));
  // Taken before the provider touches the file, for the comparison at the end.
  const QByteArray before = pellbrook::test::readFile(folder.runtimeUserDb());
  state::Container container;
  try {
    pellbrook::test::waitFor(state::awaitFuture(container, userSqliteProvider));
    FAIL() << "a newer file was opened";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("用户数据库来自更新版本的应用（版本 %1，本应用支持到版本 %2），请更新应用后再打开")
                               .arg(newer)
                               .arg(UserDatabaseBootstrap::kSchemaVersion));
  }
  // Disposed first, so that anything closing the container might write would show up in the
  // comparison.
  container.dispose();
  EXPECT_EQ(pellbrook::test::readFile(folder.runtimeUserDb()), before);
}

}  // namespace
