/*
 * Checks how session secrets and flags are saved, read, cleared and swapped, and where they go
 * when the secure store cannot be reached. The service is used through static calls, so its state
 * is shared by the whole process; the fixture installs a new memory store and a preferences file
 * for each test and resets both afterwards. A test may then put in another store that fails in a
 * chosen way. Calls return tasks, which are either waited for one by one or started together to
 * test their order. The last tests cover the app session and the migration counter, which work on
 * the same preferences.
 */
#include "data/storage/secure_storage_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "data/storage/app_session.h"
#include "data/storage/legacy_auth_migration_service.h"
#include "data/storage/storage_service.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using S = SecureStorageService;

// A memory store whose writes of one key fail with an ordinary error.
class WriteFailingStore final : public SecureStore {
 public:
  explicit WriteFailingStore(QString failingKey) : failingKey_(std::move(failingKey)) {}
  QCoro::Task<std::optional<QString>> read(QString key) override { return inner_.read(key); }
  QCoro::Task<> write(QString key, QString value) override {
    // This function is not a coroutine, so the error leaves at the call itself and not when a task
    // is awaited. The inner store is not reached and keeps its old value.
    if (key == failingKey_) throw AppError(QStringLiteral("disk full"));
    return inner_.write(key, value);
  }
  QCoro::Task<> remove(QString key) override { return inner_.remove(key); }
  QCoro::Task<bool> contains(QString key) override { return inner_.contains(key); }

 private:
  QString failingKey_;
  MemorySecureStore inner_;
};

class SecureStorageServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
    StorageService::setSharedPreferences(prefs);
    use(std::make_shared<MemorySecureStore>());
  }
  // The static state outlives the fixture. Resetting it keeps one test's values from the next and
  // releases the preferences while their folder still exists.
  void TearDown() override {
    S::resetForTesting(std::make_shared<MemorySecureStore>());
    StorageService::setSharedPreferences(nullptr);
  }
  // Returns the store under its own type, so a test can go on to call values() or accessCount(),
  // and replaces the one installed by SetUp.
  template <class Store>
  std::shared_ptr<Store> use(std::shared_ptr<Store> s) {
    S::resetForTesting(s);
    return s;
  }

  // Declared before prefs, so the folder is removed only after the fixture's own handle is gone.
  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> prefs;
};

// Both calls are made before either is awaited. The read can give the new value only if the
// service runs accesses in the order of the calls.
QCoro::Task<std::optional<QString>> writeThenRead(QString value) {
  auto write = S::saveAccessToken(value);
  auto read = S::getAccessToken();
  co_await std::move(write);
  co_return co_await std::move(read);
}

TEST_F(SecureStorageServiceTest, AccessesCompleteInCallOrder) {
  // Gets the first-use setup out of the way, so that the next line tests the queue alone.
  test::waitFor(S::getAccessToken());  // initialised
  EXPECT_EQ(test::waitFor(writeThenRead(QStringLiteral("t1"))), QStringLiteral("t1"));
}

TEST_F(SecureStorageServiceTest, FailedWriteDoesNotBlockTheQueue) {
  use(std::make_shared<WriteFailingStore>(QStringLiteral("sid")));
  test::waitFor(S::saveAccessToken(QStringLiteral("a")));
  // The read is queued behind the write that fails. The error must reach the caller of that write
  // only, and the read must still run.
  auto failing = S::saveSid(QStringLiteral("s"));
  auto read = S::getAccessToken();
  EXPECT_THROW(test::waitFor(std::move(failing)), AppError);
  EXPECT_EQ(test::waitFor(std::move(read)), QStringLiteral("a"));
  // An ordinary write error does not make the service give up the secure store, unlike the
  // unreachable store further down.
  EXPECT_TRUE(S::secureStoreInUse());
}

TEST_F(SecureStorageServiceTest, VerIsReadAsADecimalInteger) {
  auto store = use(std::make_shared<MemorySecureStore>());
  EXPECT_FALSE(test::waitFor(S::getVer()));
  test::waitFor(S::saveVer(12));
  EXPECT_EQ(test::waitFor(S::getVer()), 12);
  for (const char* text : {"1.5", "abc", ""}) {
    // Written straight to the store, since saveVer takes a number and could not produce these
    // texts. Each must read as no value, not as zero or a shortened number.
    test::waitFor(store->write(QStringLiteral("ver"), QString::fromLatin1(text)));
    EXPECT_FALSE(test::waitFor(S::getVer())) << text;
  }
}

TEST_F(SecureStorageServiceTest, GuestFlagAndSignOutMark) {
  auto store = use(std::make_shared<MemorySecureStore>());
  EXPECT_FALSE(test::waitFor(S::isGuest()));
  test::waitFor(S::clearAuthAndMarkExplicitlySignedOut());
  EXPECT_TRUE(test::waitFor(S::isExplicitlySignedOut()));
  // Becoming a guest leaves the signed-out mark in place; only saving false, below, removes it.
  test::waitFor(S::saveIsGuest(true));
  EXPECT_TRUE(test::waitFor(S::isGuest()));
  EXPECT_TRUE(test::waitFor(S::isExplicitlySignedOut()));
  test::waitFor(S::saveIsGuest(false));
  EXPECT_FALSE(test::waitFor(S::isExplicitlySignedOut()));
  // False is stored as text and not expressed by removing the key.
  EXPECT_EQ(store->values().value(QStringLiteral("is_guest")), QStringLiteral("false"));
  // Clearing deletes the stored flag but keeps the cached one.
  test::waitFor(S::saveIsGuest(true));
  test::waitFor(S::clearAuth());
  EXPECT_FALSE(store->values().contains(QStringLiteral("is_guest")));
  EXPECT_TRUE(test::waitFor(S::isGuest()));
}

TEST_F(SecureStorageServiceTest, ClearingRemovesTheSessionKeys) {
  auto store = use(std::make_shared<MemorySecureStore>());
  const auto fill = [] {
    test::waitFor(S::saveAccessToken(QStringLiteral("a")));
    test::waitFor(S::saveRefreshToken(QStringLiteral("r")));
    test::waitFor(S::saveSid(QStringLiteral("s")));
    test::waitFor(S::saveVer(3));
    test::waitFor(S::saveIsGuest(true));
  };
  // Made before the first clearing, so the comparison at the end shows that the id survived and
  // was not made anew.
  const QString deviceId = test::waitFor(S::getDeviceId());
  fill();
  test::waitFor(S::clearTokens());
  // Six keys were stored: the five from fill and device_id. clearTokens takes the access token,
  // the refresh token, sid and ver, which leaves two.
  EXPECT_EQ(store->values().keys().size(), 2);  // device_id and is_guest
  fill();
  test::waitFor(S::clearAuth());
  EXPECT_EQ(store->values().keys(), QStringList{QStringLiteral("device_id")});
  EXPECT_EQ(test::waitFor(S::getDeviceId()), deviceId);
}

// Starts the second call before the first id is awaited. If each call made its own id, the two
// would differ.
QCoro::Task<std::pair<QString, QString>> twoFirstDeviceIds() {
  auto a = S::getDeviceId();
  auto b = S::getDeviceId();
  QString first = co_await std::move(a);
  QString second = co_await std::move(b);
  co_return std::pair{first, second};
}

TEST_F(SecureStorageServiceTest, DeviceIdIsMadeOnceEvenForConcurrentFirstCalls) {
  const auto [first, second] = test::waitFor(twoFirstDeviceIds());
  EXPECT_EQ(first, second);
  // The length of a UUID without its hyphens: 36 characters less four.
  EXPECT_EQ(first.size(), 32);
  EXPECT_FALSE(first.contains(QLatin1Char('-')));
}

TEST_F(SecureStorageServiceTest, ReadAuthTokensNeedsAccessTokenAndDeviceId) {
  EXPECT_FALSE(test::waitFor(S::readAuthTokens()));
  test::waitFor(S::saveAccessToken(QStringLiteral("a")));
  // Reading does not create a device id, unlike getDeviceId, so the access token alone is not
  // enough.
  EXPECT_FALSE(test::waitFor(S::readAuthTokens()));
  test::waitFor(S::saveDeviceId(QStringLiteral("d")));
  // The fields are access token, device id and refresh token, in that order. A missing refresh
  // token is allowed and reads as an empty string.
  EXPECT_EQ(test::waitFor(S::readAuthTokens()), (AuthTokens{QStringLiteral("a"), QStringLiteral("d"), QString()}));
}

TEST_F(SecureStorageServiceTest, ReplaceAuthTokensIsACompareAndSwap) {
  const AuthTokens stored{QStringLiteral("a1"), QStringLiteral("d"), QStringLiteral("r1")};
  const AuthTokens next{QStringLiteral("a2"), QStringLiteral("d"), QStringLiteral("r2")};
  struct Case {
    const char* name;
    AuthTokens expected;
    AuthTokens next;
  };
  // The first three cases expect the right stored values but offer unusable new ones. The last
  // offers good ones but expects a0 where a1 is stored, as if another caller had swapped first.
  const Case refused[] = {
      {"device differs", stored, {QStringLiteral("a2"), QStringLiteral("other"), QStringLiteral("r2")}},
      {"empty access token", stored, {QString(), QStringLiteral("d"), QStringLiteral("r2")}},
      {"empty refresh token", stored, {QStringLiteral("a2"), QStringLiteral("d"), QString()}},
      {"stored pair changed", {QStringLiteral("a0"), QStringLiteral("d"), QStringLiteral("r1")}, next},
  };
  test::waitFor(S::saveAccessToken(stored.accessToken));
  test::waitFor(S::saveRefreshToken(stored.refreshToken));
  test::waitFor(S::saveDeviceId(stored.deviceId));
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(test::waitFor(S::replaceAuthTokens(c.expected, c.next)));
    // A refusal must leave the stored values untouched, which is also why the cases can run in
    // turn without being set up again.
    EXPECT_EQ(test::waitFor(S::readAuthTokens()), stored);
  }
  EXPECT_TRUE(test::waitFor(S::replaceAuthTokens(stored, next)));
  EXPECT_EQ(test::waitFor(S::readAuthTokens()), next);
}

TEST_F(SecureStorageServiceTest, ReplaceAuthTokensRestoresThePairWhenAWriteFails) {
  use(std::make_shared<WriteFailingStore>(QStringLiteral("refresh_token")));
  test::waitFor(S::saveAccessToken(QStringLiteral("a1")));
  test::waitFor(S::saveDeviceId(QStringLiteral("d")));
  // No refresh token could be saved in this store, so the expected one is empty. That is accepted
  // here; only the new tokens must be complete.
  const AuthTokens stored{QStringLiteral("a1"), QStringLiteral("d"), QString()};
  EXPECT_THROW(test::waitFor(S::replaceAuthTokens(stored, {QStringLiteral("a2"), QStringLiteral("d"), QStringLiteral("r2")})),
               AppError);
  // Had a2 stayed, the new access token would be stored without the refresh token that belongs to
  // it.
  EXPECT_EQ(test::waitFor(S::getAccessToken()), QStringLiteral("a1"));
}

TEST_F(SecureStorageServiceTest, UnreachableKeyringKeepsSecretsInMemoryOnly) {
  auto failing = use(std::make_shared<FailingSecureStore>());
  test::waitFor(S::saveAccessToken(QStringLiteral("access")));
  test::waitFor(S::saveRefreshToken(QStringLiteral("refresh")));
  test::waitFor(S::savePassword(QStringLiteral("pa55")));
  test::waitFor(S::saveSid(QStringLiteral("sid-1")));
  EXPECT_FALSE(S::secureStoreInUse());
  // Four saves led to one access: after the first failure the service stops using the store.
  EXPECT_EQ(failing->accessCount(), 1);  // only the probe; never asked again

  EXPECT_EQ(test::waitFor(S::getAccessToken()), QStringLiteral("access"));
  EXPECT_EQ(test::waitFor(S::getRefreshToken()), QStringLiteral("refresh"));
  EXPECT_EQ(test::waitFor(S::getSavedPassword()), QStringLiteral("pa55"));
  for (const char* key : {"access_token", "refresh_token", "saved_password"}) {
    EXPECT_FALSE(prefs->contains(QString::fromLatin1(key))) << key;
  }
  QFile file(prefs->filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  for (const char* secret : {"access", "refresh", "pa55"}) {
    // The file holds key=value lines. With the equals sign in front, the search looks for values
    // and does not trip over key names such as access_token.
    EXPECT_FALSE(written.contains(QByteArray("=") + secret)) << secret;
  }
  // sid is not kept to memory like the three above; it falls back to the preferences file, so
  // clearAuth has to clear both places.
  EXPECT_EQ(prefs->getString(QStringLiteral("sid")), QStringLiteral("sid-1"));
  test::waitFor(S::clearAuth());
  EXPECT_FALSE(test::waitFor(S::getAccessToken()));
  EXPECT_FALSE(prefs->contains(QStringLiteral("sid")));
}

TEST_F(SecureStorageServiceTest, AppSessionTakesTheLegacyValuesOnce) {
  auto& session = AppSession::instance();
  // The session is one object for the process, so it is reset before the test and again at the
  // end.
  session.resetForTesting();
  prefs->setString(QStringLiteral("session_token"), QStringLiteral("legacy"));
  test::waitFor(initAppSession());
  const QString id = session.id();
  EXPECT_EQ(prefs->getString(QStringLiteral("device_id")), id);
  EXPECT_EQ(session.token(), QStringLiteral("legacy"));
  session.clear();
  EXPECT_TRUE(session.token().isEmpty());
  // The legacy token is still wanted only once: a second call must not bring it back after clear.
  test::waitFor(initAppSession());  // once per process
  EXPECT_TRUE(session.token().isEmpty());

  // The reset allows another initialisation, as after a restart. The id must then come from the
  // saved device_id and not be made again.
  session.resetForTesting();
  test::waitFor(initAppSession());
  EXPECT_EQ(session.id(), id);
  session.resetForTesting();
}

TEST_F(SecureStorageServiceTest, RefreshFailuresAreCountedOnlyAfterAMigration) {
  const QString counter = QStringLiteral("legacy_rn_auth_migration_v1_stat_token_refresh_failed");
  // With nothing to take over, the migration reports false, and the failure recorded next must not
  // create the counter.
  EXPECT_FALSE(test::waitFor(LegacyAuthMigrationService::migrateIfNeeded()));
  test::waitFor(LegacyAuthMigrationService::recordTokenRefreshFailure());
  EXPECT_FALSE(prefs->contains(counter));
  // Set by hand in place of a real migration. Only the two calls after it count, so the total is 2
  // and not 3.
  prefs->setBool(QStringLiteral("legacy_rn_auth_migration_v1_succeeded"), true);
  test::waitFor(LegacyAuthMigrationService::recordTokenRefreshFailure());
  test::waitFor(LegacyAuthMigrationService::recordTokenRefreshFailure());
  EXPECT_EQ(prefs->getInt(counter), 2);
}

}  // namespace
}  // namespace pellbrook
