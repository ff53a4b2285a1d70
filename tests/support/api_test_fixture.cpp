/*
 * Gives each API test its own preferences, secure store, clock, server and client, and installs
 * them in the process-wide services the code under test reads. Because those services are global,
 * `TearDown()` replaces or resets them again. The override helpers plug the same pieces into a
 * state container.
 */
#include "support/api_test_fixture.h"

#include <QTimeZone>

#include "data/api/api_auth_hooks.h"
#include "data/api/api_endpoint_config.h"
#include "data/storage/app_session.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_provider.h"
#include "data/session/user_data_owner_provider.h"
#include "support/wait.h"

namespace pellbrook::test {

void ApiTestFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
  StorageService::setSharedPreferences(prefs);
  store = std::make_shared<MemorySecureStore>();
  SecureStorageService::resetForTesting(store);
  AppSession::instance().resetForTesting();
  // A whole second, so that "exp" seconds compare exactly.
  clock = std::make_shared<FakeClock>(
      QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()));
  AppClock::setForTesting(clock);
  ApiAuthHooks::resetForTesting();
  // Set after the reset, which would otherwise drop them. Both hooks capture the fixture, so they
  // must not outlive it.
  ApiAuthHooks::onAuthEvent() = [this](const QString& code) { authEvents << code; };
  ApiAuthHooks::onSessionExpired() = [this]() -> QCoro::Task<> {
    ++sessionExpiredCalls;
    co_return;
  };
  server = std::make_unique<TestApiServer>();
  ApiClient::Options options;
  options.baseUrl = server->baseUrl();
  client = std::make_unique<ApiClient>(options);
}

// Keeps the default collaborators and swaps only analytics for a silent one.
state::Override ApiTestFixture::currentUserWithoutAnalytics() {
  return currentUserProvider.overrideWith([](state::Ref& ref) {
    auto collaborators = CurrentUserNotifier::Collaborators::defaults();
    collaborators.analytics = std::make_shared<SilentUserSessionAnalytics>();
    return std::make_shared<CurrentUserNotifier>(ref.shared(), collaborators);
  });
}

state::Override ApiTestFixture::fixedUserDataOwner(std::optional<QString> userId) {
  return userDataOwnerProvider.overrideWith(
      [userId](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(userId); });
}

state::Override ApiTestFixture::authServiceOnClient() {
  return authServiceProvider.overrideWith([this](state::Ref&) {
    return std::make_shared<AuthService>(std::make_shared<AuthApiService>(*client),
                                         [] { return SecureStorageService::getDeviceId(); });
  });
}

// The client goes before the server it talks to. The secure store is replaced by an empty one, so
// no tokens carry over into the next test.
void ApiTestFixture::TearDown() {
  client.reset();
  server.reset();
  ApiAuthHooks::resetForTesting();
  AppClock::setForTesting(nullptr);
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  StorageService::setSharedPreferences(nullptr);
}

void ApiTestFixture::storeTokens(const TestApiServer::Tokens& tokens, bool guest) {
  test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
  test::waitFor(SecureStorageService::saveRefreshToken(tokens.refreshToken));
  test::waitFor(SecureStorageService::saveIsGuest(guest));
}

void ApiTestFixture::cacheSignedInUser() {
  prefs->setString(QStringLiteral("user_data"), QStringLiteral(R"({"id":"u1","nickname":"小青"})"));
}

std::optional<QString> ApiTestFixture::storedAccessToken() {
  return test::waitFor(SecureStorageService::getAccessToken());
}

// Results keep the order of `tasks`, whichever finishes first. QCoro tasks start when they are
// created, so the requests already overlap and awaiting them one by one does not serialise them.
QCoro::Task<std::vector<ApiResponse>> ApiTestFixture::whenAll(std::vector<QCoro::Task<ApiResponse>> tasks) {
  std::vector<ApiResponse> results;
  for (auto& task : tasks) results.push_back(co_await std::move(task));
  co_return results;
}

}  // namespace pellbrook::test
