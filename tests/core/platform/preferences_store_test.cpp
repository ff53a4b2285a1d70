#include "core/platform/preferences_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include "data/services/app_storage_paths.h"
#include "support/temp_data_folder.h"

using namespace pellbrook;

TEST(PreferencesStore, ReadsBackEachTypeAndSurvivesReopening) {
  test::TempDataFolder folder;
  {
    auto prefs = folder.openPreferences();
    prefs->setString("theme_mode", "夜间");
    prefs->setBool("privacy_agreement_accepted", true);
    prefs->setInt("counter", 42);
    prefs->setStringList("ids", {"a"});
    prefs->setString("key/with/slashes", "ok");
  }
  auto prefs = folder.openPreferences();
  EXPECT_EQ(prefs->getString("theme_mode"), "夜间");
  EXPECT_EQ(prefs->getBool("privacy_agreement_accepted"), true);
  EXPECT_EQ(prefs->getInt("counter"), 42);
  EXPECT_EQ(prefs->getStringList("ids"), QStringList{"a"});
  EXPECT_EQ(prefs->getString("key/with/slashes"), "ok");
  EXPECT_TRUE(prefs->keys().contains("key/with/slashes"));
  prefs->remove("theme_mode");
  EXPECT_FALSE(prefs->contains("theme_mode"));
}

TEST(PreferencesStore, MissingOrWronglyTypedValuesReadAsNone) {
  test::TempDataFolder folder;
  auto prefs = folder.openPreferences();
  prefs->setString("text", "true");
  prefs->setBool("flag", true);
  prefs->setInt("number", 1);
  EXPECT_FALSE(prefs->getString("missing"));
  EXPECT_FALSE(prefs->getBool("text")) << "the text \"true\" is not a bool";
  EXPECT_FALSE(prefs->getInt("flag"));
  EXPECT_FALSE(prefs->getString("number"));
  EXPECT_FALSE(prefs->getStringList("text"));
}

TEST(PreferencesStore, AHandEditedFileReadsSoftly) {
  test::TempDataFolder folder;
  const QString path = folder.openPreferences()->filePath();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nprivacy_agreement_accepted=yes\ncounter=i:abc\ntheme_mode=s:Yellow\n");
  file.close();
  auto prefs = folder.openPreferences();
  EXPECT_FALSE(prefs->getBool("privacy_agreement_accepted"));
  EXPECT_FALSE(prefs->getInt("counter"));
  EXPECT_EQ(prefs->getString("theme_mode"), "Yellow");
}

TEST(AppStoragePaths, UsesLocalAppDataWhenSet) {
  test::TempDataFolder folder;
  EXPECT_EQ(AppStoragePaths::writableDataDirectory(), folder.localAppData() + "/Ambervale/Pellbrook");
  qputenv("LOCALAPPDATA", "   ");
  EXPECT_NE(AppStoragePaths::writableDataDirectory(), QString("   /Ambervale/Pellbrook"));
  EXPECT_FALSE(AppStoragePaths::writableDataDirectory().isEmpty());
}
