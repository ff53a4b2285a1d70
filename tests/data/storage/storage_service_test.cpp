/*
 * Pins down how StorageService keeps settings, the cached user, credentials and daily-practice
 * data in a preferences store inside a temporary folder. Some calls go through an instance that is
 * handed a store, others are static and use a shared store, so the fixture gives both the same
 * one. Tests plant raw values straight in that store to imitate missing or mistyped data, then
 * check what the service returns and what stays under the key. Passwords go to an in-memory secure
 * store that the fixture swaps in. Asynchronous results are unwrapped with waitFor.
 */
#include "data/storage/storage_service.h"

#include "core/platform/secure_store.h"
#include "data/storage/secure_storage_service.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "support/wait.h"

namespace pellbrook {
namespace {



// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no
// keys. The checks that keys() is empty depend on this.
class StorageServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = PreferencesStore::open(dir.path());
    // The static calls take no store argument and reach this one. The fixture keeps the same
    // pointer, so a value planted through it is what those calls read.
    StorageService::setSharedPreferences(store);
    secure = std::make_shared<MemorySecureStore>();
    SecureStorageService::resetForTesting(secure);
  }
  void TearDown() override {
    // Static state outlives the fixture. Dropping the shared store here, before the members are
    // destroyed, keeps it from pointing into a folder that is about to be deleted.
    StorageService::setSharedPreferences(nullptr);
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  }

  // Declared before the store because members are destroyed in reverse order: the fixture lets go
  // of the store first, then the folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> store;
  std::shared_ptr<MemorySecureStore> secure;
};

// A value of another type than the key's reads as missing.
TEST_F(StorageServiceTest, InjectedReadsFailSoftly) {
  StorageService service(store);
  EXPECT_FALSE(service.getPrivacyAgreementAccepted());
  EXPECT_EQ(service.getThemeMode(), std::nullopt);

  // The planted text is "true", so a lenient conversion would report acceptance. The expected
  // false shows that text does not count as consent.
  store->setString(StorageService::kPrivacyAgreementAcceptedKey, QStringLiteral("true"));
  store->setBool(StorageService::kThemeModeKey, true);
  EXPECT_FALSE(service.getPrivacyAgreementAccepted());
  EXPECT_EQ(service.getThemeMode(), std::nullopt);

  // Saving over the mistyped entries must work, so one bad value does not block its key for good.
  test::waitFor(service.savePrivacyAgreementAccepted(true));
  test::waitFor(service.saveThemeMode(QStringLiteral("夜间")));
  EXPECT_TRUE(service.getPrivacyAgreementAccepted());
  EXPECT_EQ(service.getThemeMode(), QStringLiteral("夜间"));
  // Read back through a fresh store on the same file: it was really written.
  StorageService reopened(PreferencesStore::open(dir.path()));
  EXPECT_EQ(reopened.getThemeMode(), QStringLiteral("夜间"));
}

TEST_F(StorageServiceTest, SaveFailuresCarryTheirMessages) {
  QTemporaryDir readOnlyDir;
  const QString file = readOnlyDir.filePath(QStringLiteral("missing/sub/preferences.ini"));
  // A folder path that cannot be created (a file is in the way).
  QFile blocker(readOnlyDir.filePath(QStringLiteral("missing")));
  // Opening for writing creates the file "missing", and closing leaves it on disk. "missing/sub"
  // then cannot become a folder, which fails the save even for a user whom permissions would not
  // stop.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Construction sits outside the try block, so an unwritable path must not throw here. The
  // failure may only surface when something is saved.
  StorageService service(std::make_shared<PreferencesStore>(file));
  try {
    test::waitFor(service.saveThemeMode(QStringLiteral("Red")));
    FAIL() << "expected a failure";
  } catch (const ServiceError& e) {
    // Only the prefix is compared, so the cause after the colon may differ between platforms.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存主题模式失败: "))) << e.message().toStdString();
  }
  try {
    test::waitFor(service.savePrivacyAgreementAccepted(true));
    FAIL() << "expected a failure";
  } catch (const ServiceError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存隐私同意状态失败: "))) << e.message().toStdString();
  }
}

TEST_F(StorageServiceTest, StaticTextReadsFailSoftly) {
  EXPECT_EQ(test::waitFor(StorageService::loadToken()), std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::loadDeviceId()), std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::getSavedMobile()), std::nullopt);

  // An integer, a bool and a list stand where text is expected. The loads must give nullopt, not
  // convert 7 to "7" and not throw.
  store->setInt(StorageService::kSessionTokenKey, 7);
  store->setBool(StorageService::kDeviceIdKey, true);
  store->setStringList(StorageService::kSavedMobileKey, {QStringLiteral("138")});
  EXPECT_EQ(test::waitFor(StorageService::loadToken()), std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::loadDeviceId()), std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::getSavedMobile()), std::nullopt);

  test::waitFor(StorageService::saveDeviceId(QStringLiteral("dev-1")));
  test::waitFor(StorageService::saveMobile(QStringLiteral("13800000000")));
  EXPECT_EQ(test::waitFor(StorageService::loadDeviceId()), QStringLiteral("dev-1"));
  EXPECT_EQ(test::waitFor(StorageService::getSavedMobile()), QStringLiteral("13800000000"));
}

// An unusable cached user reads as missing but is left in place, unlike a dashboard entry, which
// is removed when it is read.
TEST_F(StorageServiceTest, CachedUserReadsOnlyAJsonObject) {
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), std::nullopt);
  struct Case {
    const char* what;
    // Inside the lambdas below, store means the fixture's preferences store and not this field,
    // because they are written in the test body.
    std::function<void()> store;
  };
  const std::vector<Case> unusable = {
      {"empty text", [&] { store->setString(StorageService::kUserDataKey, QString()); }},
      {"not JSON", [&] { store->setString(StorageService::kUserDataKey, QStringLiteral("{oops")); }},
      {"a JSON list", [&] { store->setString(StorageService::kUserDataKey, QStringLiteral("[1,2]")); }},
      {"a bool", [&] { store->setBool(StorageService::kUserDataKey, true); }},
  };
  for (const auto& c : unusable) {
    c.store();
    EXPECT_EQ(test::waitFor(StorageService::loadUser()), std::nullopt) << c.what;
    // Checking the key as well shows that nullopt came from rejecting the value, not from an
    // absent or deleted entry.
    EXPECT_TRUE(store->contains(StorageService::kUserDataKey)) << c.what << ": the stored value stays";
  }

  User user;
  user.id = QStringLiteral("u1");
  user.nickname = QStringLiteral("小明");
  user.gold = 12;
  test::waitFor(StorageService::saveUser(user));
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), user);
  // Both sides are compared as parsed JSON, so spacing in the stored text does not matter.
  EXPECT_EQ(Json::parse(store->getString(StorageService::kUserDataKey)->toStdString()), user.toJson())
      << "cached as the camelCase JSON";
  test::waitFor(StorageService::clearUser());
  EXPECT_FALSE(store->contains(StorageService::kUserDataKey));
}

TEST_F(StorageServiceTest, ClearAllRemovesOnlyTheUserAndTheLegacyToken) {
  StorageService service(store);
  User user;
  user.id = QStringLiteral("u1");
  test::waitFor(StorageService::saveUser(user));
  // Planted under the key that loadToken reads, so the nullopt expected after clearAll comes from
  // a removal and not from a token that was never there.
  store->setString(StorageService::kSessionTokenKey, QStringLiteral("legacy"));
  test::waitFor(StorageService::saveMobile(QStringLiteral("139")));
  test::waitFor(StorageService::saveDeviceId(QStringLiteral("dev")));
  test::waitFor(service.saveThemeMode(QStringLiteral("Red")));
  test::waitFor(service.savePrivacyAgreementAccepted(true));

  test::waitFor(StorageService::clearAll());
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::loadToken()), std::nullopt);
  // From here on, the values must survive clearAll. A new key added to the service needs a
  // decision on which side it belongs.
  EXPECT_EQ(test::waitFor(StorageService::getSavedMobile()), QStringLiteral("139"));
  EXPECT_EQ(test::waitFor(StorageService::loadDeviceId()), QStringLiteral("dev"));
  EXPECT_EQ(service.getThemeMode(), QStringLiteral("Red"));
  EXPECT_TRUE(service.getPrivacyAgreementAccepted());
}

TEST_F(StorageServiceTest, PasswordLivesInTheSecureStoreAndALegacyOneMovesThereOnce) {
  test::waitFor(StorageService::savePassword(QStringLiteral("s3cret")));
  EXPECT_EQ(test::waitFor(secure->read(StorageService::kSavedPasswordKey)), QStringLiteral("s3cret"));
  EXPECT_FALSE(store->contains(StorageService::kSavedPasswordKey));
  EXPECT_EQ(test::waitFor(StorageService::getSavedPassword()), QStringLiteral("s3cret"));

  // With the secure copy gone the password must be gone too, which shows that no second copy was
  // kept elsewhere.
  test::waitFor(secure->remove(StorageService::kSavedPasswordKey));
  EXPECT_EQ(test::waitFor(StorageService::getSavedPassword()), std::nullopt);

  // Reading has a side effect here: with the secure store empty, getSavedPassword returns the
  // preferences entry "old", copies it to the secure store and deletes the original. Later reads
  // then find it in the secure store.
  store->setString(StorageService::kSavedPasswordKey, QStringLiteral("old"));
  EXPECT_EQ(test::waitFor(StorageService::getSavedPassword()), QStringLiteral("old"));
  EXPECT_FALSE(store->contains(StorageService::kSavedPasswordKey));
  EXPECT_EQ(test::waitFor(secure->read(StorageService::kSavedPasswordKey)), QStringLiteral("old"));
}

TEST_F(StorageServiceTest, DailyPracticeDashboardCache) {
  const Json dashboard = {{"streak", 3}, {"done", false}};
  test::waitFor(StorageService::saveDailyPracticeDashboard(QString(), QStringLiteral("2026-01-01"), dashboard));
  test::waitFor(StorageService::saveDailyPracticeDashboard(QStringLiteral("s1"), QString(), dashboard));
  // The whole store is checked, not one key, so an entry under a half-built key such as
  // "daily_practice_dashboard__2026-01-01" would be noticed too.
  EXPECT_TRUE(store->keys().isEmpty()) << "empty subject or day stores nothing";

  test::waitFor(StorageService::saveDailyPracticeDashboard(QStringLiteral("s1"), QStringLiteral("2026-01-01"), dashboard));
  // The key joins the prefix, the subject and the day. Changing this format would leave entries
  // already saved on a device unreachable.
  EXPECT_TRUE(store->contains(QStringLiteral("daily_practice_dashboard_s1_2026-01-01")));
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeDashboard(QStringLiteral("s1"), QStringLiteral("2026-01-01"))),
            dashboard);
  // The day is part of the key, so a dashboard saved for one day is not served on the next.
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeDashboard(QStringLiteral("s1"), QStringLiteral("2026-01-02"))),
            std::nullopt);
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeDashboard(QString(), QStringLiteral("2026-01-01"))),
            std::nullopt);

  // Unusable entries are dropped on reading.
  const QString key = QStringLiteral("daily_practice_dashboard_s2_d");
  // The first value is valid JSON but a string instead of an object, and the second is not text at
  // all. Both must read as missing and lose their key.
  for (const auto& write : std::vector<std::function<void()>>{
           [&] { store->setString(key, QStringLiteral("\"text\"")); },
           [&] { store->setInt(key, 5); },
       }) {
    write();
    EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeDashboard(QStringLiteral("s2"), QStringLiteral("d"))),
              std::nullopt);
    EXPECT_FALSE(store->contains(key));
  }
}

TEST_F(StorageServiceTest, LikedFeedIdsUnionWithoutBlanks) {
  EXPECT_TRUE(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s1"))).isEmpty());
  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QString(), {QStringLiteral("x")}));
  EXPECT_TRUE(store->keys().isEmpty());

  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QStringLiteral("s1"),
                                                        {QStringLiteral("a"), QStringLiteral("  "), QStringLiteral(" b")}));
  // Entries of only spaces are dropped, but the others are not trimmed: " b" keeps its leading
  // space.
  EXPECT_EQ(store->getStringList(QStringLiteral("daily_practice_liked_feed_ids_s1")),
            QStringList({QStringLiteral("a"), QStringLiteral(" b")}));
  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QStringLiteral("s2"), {QStringLiteral("c")}));

  // "c" was saved under s2, yet shows up for s1. A load joins the subject's own list with a
  // general one that saves also write, so {a, " b"} and {c} give three ids.
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s1"))),
            QSet<QString>({QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c")}));
  // Without a subject only the general list is read. It holds just "c", because the s2 save
  // replaced what the s1 save had put there.
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QString())), QSet<QString>({QStringLiteral("c")}));

  // A list stored as text reads as none.
  store->setString(QStringLiteral("daily_practice_liked_feed_ids_all"), QStringLiteral("c"));
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QString())), QSet<QString>());
}

TEST_F(StorageServiceTest, LikedFeedIdsAreEachOwnersOwn) {
  const QString first = QStringLiteral("user-1");
  const QString second = QStringLiteral("user-2");
  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QStringLiteral("s1"), {QStringLiteral("a")}, first));
  EXPECT_EQ(store->getStringList(QStringLiteral("daily_practice_liked_feed_ids_user-1_s1")),
            QStringList({QStringLiteral("a")}));
  // Nothing was saved for s2, so "a" comes from this owner's general list. That list is kept per
  // owner as well.
  EXPECT_EQ(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s2"), first)),
            QSet<QString>({QStringLiteral("a")}));
  EXPECT_TRUE(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s1"), second)).isEmpty());
  // A load without an owner must not pick up ids saved for one.
  EXPECT_TRUE(test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s1"))).isEmpty());
}

}  // namespace
}  // namespace pellbrook
