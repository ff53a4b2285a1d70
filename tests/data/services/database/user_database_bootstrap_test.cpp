/*
 * Checks how the user database is made ready: a new file gets its schema, an older file in the
 * documents folder is migrated, and a theme kept in the old key_value table is carried into the
 * preferences. The tests put files where the bootstrap looks for them, wait for the asynchronous
 * step to end, then look at the files, the preferences and the log. A damaged database is reported
 * as an error, whereas a theme that cannot be read is only logged.
 */
#include "data/services/database/user_database_bootstrap.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/platform/preferences_store.h"
#include "core/state/provider.h"
#include "data/providers/sqlite_provider.h"
#include "data/sqlite/sqlite_connection.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;
using pellbrook::test::DataFolderFixture;

namespace {

// Members are initialised in the order they are declared, and preferences uses folder for its
// path, so folder must stay first.
class UserDatabaseBootstrapTest : public ::testing::Test {
 protected:
  DataFolderFixture folder;
  std::shared_ptr<PreferencesStore> preferences = PreferencesStore::open(folder.path(QStringLiteral("prefs")));

  // The value is pasted into the SQL text rather than bound, so single quotes in it are doubled to
  // keep the statement valid.
  void writeLegacyTheme(const QString& path, const QString& value) {
    pellbrook::test::writeDatabase(
        path, QStringLiteral("CREATE TABLE key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                             "INSERT INTO key_value VALUES ('theme_key', '%1');")
                  .arg(QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))));
  }
};

TEST_F(UserDatabaseBootstrapTest, NewFileGetsSchemaVersionOneAndTheNoteIndex) {
  state::Container container;
  DatabaseHandle db = pellbrook::test::waitFor(state::awaitFuture(container, userSqliteProvider));
  EXPECT_EQ(db->path(), folder.runtimeUserDb());
  container.dispose();
  // A separate connection reads the schema back, so the checks see what reached the file and not
  // the provider's own state.
  SqliteConnection c(folder.runtimeUserDb(), SqliteConnection::Mode::ReadOnly);
  EXPECT_EQ(c.userVersion(), 1);
  EXPECT_TRUE(c.tableExists(QStringLiteral("key_value")));
  EXPECT_TRUE(c.tableExists(QStringLiteral("note")));
  EXPECT_FALSE(c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='idx_note_questionid'")).empty());
  EXPECT_TRUE(folder.logged(QStringLiteral("📁 [UserDB] 用户数据库路径: ") + folder.runtimeUserDb()));
}

TEST_F(UserDatabaseBootstrapTest, ALegacyUserDatabaseIsMigratedAndKept) {
  const QString legacy = folder.documentsDir() + QStringLiteral("/user_data.db");
  writeLegacyTheme(legacy, QStringLiteral("Teal"));
  const QString path = pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
  EXPECT_TRUE(QFileInfo(path).isFile());
  // Migration copies the data and must not move the old file away.
  EXPECT_TRUE(QFileInfo::exists(legacy));
  EXPECT_TRUE(folder.logged(QStringLiteral("✅ [UserDB] 旧用户数据库迁移完成，原文件已保留")));
}

TEST_F(UserDatabaseBootstrapTest, OnlyDamagedLegacyFilesFailWithTheLastError) {
  // These bytes carry no SQLite header, so the one legacy file on offer cannot be read as a
  // database.
  pellbrook::test::writeFile(folder.documentsDir() + QStringLiteral("/user_data.db"), QByteArray(5000, 'q'));
  try {
    pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
    // FAIL returns from the test, so the check after the catch block is reached only once the
    // expected error was thrown.
    FAIL() << "migration succeeded";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("旧用户数据库迁移失败: "))) << e.message().toStdString();
  }
  // A failed migration must leave nothing at the runtime path, where a later start would find it
  // as the user database.
  EXPECT_FALSE(QFileInfo::exists(folder.runtimeUserDb()));
}

TEST_F(UserDatabaseBootstrapTest, APathThatIsAFolderFails) {
  // Makes a folder under the database's own name, so the path exists but is not a file.
  QDir().mkpath(folder.runtimeUserDb());
  try {
    pellbrook::test::waitFor(UserDatabaseBootstrap::ensureDatabaseReady());
    FAIL() << "a folder was accepted";
  } catch (const FileSystemError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("用户数据库路径不是文件"));
    // The path travels in a field of its own, which keeps it out of the message.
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
    // The cases share one folder, so the traces of the previous one go first. Without this, "Teal"
    // from the first case would still be set in the second and its expected empty result would
    // fail.
    QFile::remove(folder.runtimeUserDb());
    preferences->remove(QStringLiteral("theme_mode"));
    if (c.stored) {
      writeLegacyTheme(folder.runtimeUserDb(), *c.stored);
    } else {
      pellbrook::test::writeDatabase(folder.runtimeUserDb(),
                                     QStringLiteral("CREATE TABLE key_value (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    }
    // Must be set before the migration runs, since the case checks that an existing Blue is not
    // overwritten by the legacy Red.
    if (c.existing) preferences->setString(QStringLiteral("theme_mode"), *c.existing);
    pellbrook::test::waitFor(UserDatabaseBootstrap::prepareLegacyCompatibility(preferences));
    EXPECT_EQ(preferences->getString(QStringLiteral("theme_mode")), c.expected);
  }
}

TEST_F(UserDatabaseBootstrapTest, AnUnreadableLegacyThemeIsLoggedAndIgnored) {
  pellbrook::test::writeDatabase(folder.runtimeUserDb(), QStringLiteral("CREATE TABLE other (x)"));
  pellbrook::test::writeFile(folder.runtimeUserDb(), QByteArray(4096, 'n'));
  EXPECT_NO_THROW(pellbrook::test::waitFor(UserDatabaseBootstrap::prepareLegacyCompatibility(preferences)));
  EXPECT_FALSE(preferences->contains(QStringLiteral("theme_mode")));
  EXPECT_TRUE(folder.logged(QStringLiteral("⚠️ [UserDB] 旧主题设置迁移失败，使用默认主题: ")));
}

TEST_F(UserDatabaseBootstrapTest, ADamagedUserDatabaseIsReportedAndNeverReplaced) {
  const QByteArray damaged(8192, 'u');
  pellbrook::test::writeFile(folder.runtimeUserDb(), damaged);
  state::Container container;
  EXPECT_THROW(pellbrook::test::waitFor(state::awaitFuture(container, userSqliteProvider)), DatabaseError);
  // Comparing every byte shows that the file was neither recreated nor repaired, so whatever can
  // still be recovered from it is not lost.
  EXPECT_EQ(pellbrook::test::readFile(folder.runtimeUserDb()), damaged);
}

}  // namespace
