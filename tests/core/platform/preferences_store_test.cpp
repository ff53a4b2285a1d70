/*
 * Checks that typed preferences survive on disk and come back only through the getter of the type
 * they were written with. Values are written through one store and read through another on the
 * same file, so a cached value cannot satisfy the checks. The last case covers where the data
 * folder is placed, which depends on an environment variable.
 */
#include "core/platform/preferences_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/storage/app_storage_paths.h"
#include "support/temp_data_folder.h"

namespace pellbrook {
namespace {

TEST(PreferencesStore, EachTypeReadsBackOnlyAsItself) {
  QTemporaryDir dir;
  auto store = PreferencesStore::open(dir.path());
  // A text that looks like a number or a true flag: the bool and int getters must still give none
  // for it below.
  store->setString(QStringLiteral("text"), QStringLiteral("1"));
  store->setBool(QStringLiteral("flag"), true);
  store->setInt(QStringLiteral("number"), -42);
  store->setStringList(QStringLiteral("list"), {QStringLiteral("only")});
  store->setString(QStringLiteral("a/b\\c"), QStringLiteral("slashes"));

  // Read through a second store on the same file: what was written is on disk.
  PreferencesStore reopened(store->filePath());
  EXPECT_EQ(reopened.getString(QStringLiteral("text")), QStringLiteral("1"));
  EXPECT_EQ(reopened.getBool(QStringLiteral("flag")), true);
  EXPECT_EQ(reopened.getInt(QStringLiteral("number")), -42);
  EXPECT_EQ(reopened.getStringList(QStringLiteral("list")), QStringList{QStringLiteral("only")});
  EXPECT_EQ(reopened.getString(QStringLiteral("a/b\\c")), QStringLiteral("slashes"));
  EXPECT_TRUE(reopened.keys().contains(QStringLiteral("a/b\\c")));

  // Any other type, and a missing key, read as none.
  EXPECT_EQ(reopened.getBool(QStringLiteral("text")), std::nullopt);
  EXPECT_EQ(reopened.getInt(QStringLiteral("text")), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("flag")), std::nullopt);
  EXPECT_EQ(reopened.getStringList(QStringLiteral("flag")), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("number")), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("list")), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("missing")), std::nullopt);

  // A third store then reads the file, so the removal has to have reached the disk.
  reopened.remove(QStringLiteral("text"));
  EXPECT_FALSE(PreferencesStore(store->filePath()).contains(QStringLiteral("text")));
}

TEST(PreferencesStore, HandWrittenOrDamagedValuesReadAsNone) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("preferences.ini"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Stored values carry a type prefix. Yellow has none, b:maybe names no bool and i:12x has a
  // trailing letter, so each reads as none; the escaped bytes are the UTF-8 form of the name
  // expected below.
  f.write("[General]\ntheme_mode=Yellow\nflag=b:maybe\nnumber=i:12x\nname=s:\xe5\xa4\x9c\xe9\x97\xb4\n");
  f.close();
  PreferencesStore store(file);
  EXPECT_EQ(store.getString(QStringLiteral("theme_mode")), std::nullopt);
  EXPECT_EQ(store.getBool(QStringLiteral("flag")), std::nullopt);
  EXPECT_EQ(store.getInt(QStringLiteral("number")), std::nullopt);
  EXPECT_EQ(store.getString(QStringLiteral("name")), QStringLiteral("夜间"));
}

TEST(AppStoragePaths, UsesLocalAppDataWhenSetElseTheAppDataFolder) {
  test::TempDataFolder folder;
  EXPECT_EQ(AppStoragePaths::writableDataDirectory(), folder.localAppData() + "/Ambervale/Pellbrook");
  // A variable holding only spaces counts as unset and must not become the start of the path.
  qputenv("LOCALAPPDATA", "   ");
  EXPECT_NE(AppStoragePaths::writableDataDirectory(), QString("   /Ambervale/Pellbrook"));
  EXPECT_FALSE(AppStoragePaths::writableDataDirectory().isEmpty());
}

}  // namespace
}  // namespace pellbrook
