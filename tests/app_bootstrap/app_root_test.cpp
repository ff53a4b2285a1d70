/*
 * Exercises the application root's start, its reaction to sign-in events and its shutdown, with
 * real services over a temporary folder and local servers. The fixture puts the preferences, the
 * update configuration and the account service into a state container, and holds back the root's
 * frame callbacks until a test draws a frame. The usual order is startApp, drawFrame, then accept,
 * with a wait because the root notices the stored agreement by checking for it. Hooks, analytics,
 * storage and the secure store are process-wide, so the fixture resets or replaces them around
 * each test.
 */
#include "app_bootstrap/app_root.h"

#include "app_bootstrap/app_bootstrap.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "data/api/api_auth_hooks.h"
#include "data/storage/preferences_provider.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "services/analytics_service.h"
#include "services/auth_status_poller.h"
#include "services/online_time_tracker.h"
#include "services/windows_update_guard.h"
#include "services/windows_update_service.h"
#include "support/static_file_server.h"
#include "support/temp_data_folder.h"
#include "support/test_api_server.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// Owns what a root needs and stands in for the window by collecting its frame callbacks. Tests may
// replace the container, but must do so before startApp, which hands it to the root.
class AppRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApiAuthHooks::resetForTesting();
    AnalyticsService::instance().resetForTesting();
    preferences = folder.openPreferences();
    StorageService::setSharedPreferences(preferences);
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    // Account requests go to a server of this test only.
    ApiClient::Options options;
    options.baseUrl = server.baseUrl();
    client = std::make_unique<ApiClient>(options);
    // No host is allowed: the update client's checks fail before any traffic.
    auto offlineUpdates = WindowsUpdateConfig::defaults();
    offlineUpdates.allowedHost.clear();
    // The overrides must be in place before the root reads a provider. The account service is
    // built on this fixture's client, so its requests go to the test server's base URL.
    container = std::make_shared<state::Container>(
        std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, preferences),
                                     state::overrideWithValue(windowsUpdateConfigProvider, offlineUpdates),
                                     authServiceProvider.overrideWith([this](state::Ref&) {
                                       return std::make_shared<AuthService>(
                                           std::make_shared<AuthApiService>(*client),
                                           [] { return SecureStorageService::getDeviceId(); });
                                     })});
    router = createRouter();
  }
  // Takes things down in order of dependence: the root goes first because it was given the
  // container and a raw router pointer, then the container, and the client after the services
  // built on it. The app may already be null where a test reset it, which does no harm.
  void TearDown() override {
    app.reset();
    container->dispose();
    ApiAuthHooks::resetForTesting();
    client.reset();
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    StorageService::setSharedPreferences(nullptr);
  }

  void startApp() {
    // The third argument receives each callback the root wants run after a frame. It is stored and
    // not called, so a test decides when the first frame happens.
    app = std::make_unique<AppRoot>(container, router.get(), [this](std::function<void()> cb) {
      pendingFrames.push_back(std::move(cb));
    });
    app->start();
  }
  void drawFrame() {
    // The list is moved out before the calls, so a callback that asks for another frame adds to
    // the next drawFrame and does not change the list being walked.
    auto callbacks = std::move(pendingFrames);
    pendingFrames.clear();
    for (auto& cb : callbacks) cb();
  }
  // Writes the preference and tells the root nothing; tests that call it after the start must wait
  // for the root's next check.
  void accept() { preferences->setBool(StorageService::kPrivacyAgreementAcceptedKey, true); }

  test::TempDataFolder folder;
  test::TestApiServer server;
  std::unique_ptr<ApiClient> client;
  std::shared_ptr<PreferencesStore> preferences;
  std::shared_ptr<state::Container> container;
  std::shared_ptr<AppRouter> router;
  std::unique_ptr<AppRoot> app;
  std::vector<std::function<void()>> pendingFrames;
};

TEST_F(AppRootTest, NothingStartsBeforeTheFirstFrame) {
  startApp();
  QTest::qWait(150);
  // Asks whether the provider exists and does not read it, so the question itself cannot bring the
  // service into being.
  EXPECT_FALSE(container->exists(windowsUpdateServiceProvider));
  drawFrame();
  EXPECT_TRUE(container->read(windowsUpdateServiceProvider)->started())
      << "the update client runs whether or not the agreement was accepted";
}

TEST_F(AppRootTest, TheUpdateClientSendsNothingBeforeTheAgreementIsAccepted) {
  test::StaticFileServer fileServer;
  ASSERT_TRUE(fileServer.listen());
  // A 404 is enough, since the test looks at whether a request arrives and not at what the
  // manifest says.
  fileServer.setHandler([](const test::StaticFileRequest&) { return test::StaticFileResponse{.status = 404}; });
  auto updates = WindowsUpdateConfig::defaults();
  updates.allowedScheme = QStringLiteral("http");
  updates.allowedHost = QStringLiteral("127.0.0.1");
  updates.manifestUri = QUrl(QString::fromLatin1(fileServer.origin() + "/latest.json"));
  updates.updatesDirectory = folder.localAppData() + QStringLiteral("/updates");
  // The fixture's container carries a configuration without an allowed host, so it is replaced
  // before the root exists. TearDown disposes the new one through the same member.
  container->dispose();
  container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, preferences),
                                   state::overrideWithValue(windowsUpdateConfigProvider, updates)});

  startApp();
  drawFrame();
  ASSERT_TRUE(container->read(windowsUpdateServiceProvider)->started());
  // The client is already started here, so the silence during this wait comes from the missing
  // agreement and not from a client that is not running.
  QTest::qWait(400);
  EXPECT_TRUE(fileServer.requests().isEmpty()) << "no manifest request before acceptance";

  accept();
  ASSERT_TRUE(test::waitUntil([&] { return !fileServer.requests().isEmpty(); }, std::chrono::milliseconds(2000)));
  EXPECT_TRUE(fileServer.requests().first().target.startsWith("/latest.json"));
}

TEST_F(AppRootTest, AcceptedAgreementServicesStartOnceWithinAFewChecks) {
  startApp();
  drawFrame();
  QTest::qWait(350);
  EXPECT_FALSE(app->servicesStarted());
  // An unset hook is an empty function, which converts to false; the same test after acceptance
  // shows that the root installed it.
  EXPECT_FALSE(static_cast<bool>(ApiAuthHooks::onAuthEvent()));
  EXPECT_FALSE(container->exists(authStatusPollerProvider));
  EXPECT_FALSE(container->exists(onlineTimeTrackerProvider));
  EXPECT_FALSE(AnalyticsService::instance().initialized());

  accept();
  ASSERT_TRUE(test::waitUntil([&] { return app->servicesStarted(); }, std::chrono::milliseconds(1000)));
  EXPECT_TRUE(static_cast<bool>(ApiAuthHooks::onAuthEvent()));
  EXPECT_TRUE(static_cast<bool>(ApiAuthHooks::onSessionExpired()));
  auto poller = container->read(authStatusPollerProvider);
  auto tracker = container->read(onlineTimeTrackerProvider);
  EXPECT_TRUE(poller->polling());
  EXPECT_TRUE(tracker->started());
  EXPECT_TRUE(AnalyticsService::instance().initialized());
  EXPECT_TRUE(AnalyticsService::instance().disabled()) << "desktop: statistics off";

  // The online reward's arrival is a word for the window.
  QSignalSpy notices(app.get(), &AppRoot::notice);
  emit tracker->rewardArrived();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.at(0).at(0).toString(), OnlineTimeTracker::kRewardArrivedText);

  // Start exactly once: a later stop is not undone by a second start.
  poller->stopPolling();
  // Leaves time for further checks of the agreement. If one of them started the services again,
  // the poller would be polling once more.
  QTest::qWait(250);
  EXPECT_FALSE(poller->polling());

  // The local tracker pointer keeps the object alive past the root, so its state can still be
  // asked.
  app.reset();
  EXPECT_FALSE(tracker->started()) << "the root stops the tracker when it goes away";
}

TEST_F(AppRootTest, AnAlreadyAcceptedAgreementStartsAtTheFirstCheck) {
  accept();
  startApp();
  drawFrame();
  EXPECT_TRUE(test::waitUntil([&] { return app->servicesStarted(); }, std::chrono::milliseconds(500)));
}

TEST_F(AppRootTest, AuthEventsSignOutLocallyExceptARefreshSuccess) {
  accept();
  // A signed-in session from an earlier run.
  const auto tokens = server.issueTokens();
  test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
  test::waitFor(SecureStorageService::saveRefreshToken(tokens.refreshToken));
  test::waitFor(SecureStorageService::saveIsGuest(false));
  // Together with the tokens and the guest flag, this makes the root find a signed-in user at its
  // start; the scripted reply below gives the same user to a request for it.
  preferences->setString("user_data", R"({"id":"u1","nickname":"小明"})");
  server.replyJson("GET", "/v1/auth/user", test::ScriptedReply::ok(Json{{"id", "u1"}, {"nickname", "小明"}}).json);
  startApp();
  drawFrame();
  ASSERT_TRUE(test::waitUntil([&] { return app->servicesStarted(); }));
  auto authState = container->read(authStateProvider);
  auto user = container->read(currentUserProvider);
  ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
  ASSERT_TRUE(user->signedIn()) << "the cached user was restored";

  ApiAuthHooks::onAuthEvent()(QStringLiteral("invalid_refresh"));
  // The hook returns before the sign-out happens, so the status is still normal here and changes
  // once the event loop runs in the wait below.
  EXPECT_EQ(authState->state().status, AuthStatus::normal) << "handled after the client's call returns";
  ASSERT_TRUE(test::waitUntil([&] { return authState->state().status == AuthStatus::willLogout; }));
  EXPECT_EQ(authState->state().reason, "invalid_refresh");
  EXPECT_FALSE(user->signedIn());
  EXPECT_FALSE(preferences->contains("user_data"));

  ApiAuthHooks::onAuthEvent()(QStringLiteral("refresh_success"));
  EXPECT_EQ(authState->state().status, AuthStatus::normal) << "at once";
  EXPECT_FALSE(authState->state().reason.has_value());

  // This hook returns something to wait for, so the new status is expected straight after it,
  // without polling.
  test::waitFor(ApiAuthHooks::onSessionExpired()());
  EXPECT_EQ(authState->state().status, AuthStatus::willLogout);
  EXPECT_EQ(authState->state().reason, "session_revoked");
}

TEST_F(AppRootTest, HooksOfAGoneRootDoNothing) {
  accept();
  startApp();
  drawFrame();
  ASSERT_TRUE(test::waitUntil([&] { return app->servicesStarted(); }));
  // The copy outlives the root, as one held by a caller in the middle of a request would. Calling
  // it must neither reach the destroyed object nor change the sign-in state.
  auto hook = ApiAuthHooks::onAuthEvent();
  app.reset();
  hook(QStringLiteral("session_revoked"));
  // A sign-out is handled later in the event loop, so the check needs this wait to catch one that
  // was still queued.
  QTest::qWait(20);
  EXPECT_EQ(container->read(authStateProvider)->state().status, AuthStatus::normal);
}

TEST_F(AppRootTest, TheUpdateGuardFollowsTheRoutePath) {
  startApp();
  drawFrame();
  EXPECT_EQ(WindowsUpdateGuard::instance().currentRoutePath(), "/home");
  // The guard is given the path without its query: /mock_exam?id=7 is seen as /mock_exam.
  router->go("/mock_exam?id=7");
  EXPECT_EQ(WindowsUpdateGuard::instance().currentRoutePath(), "/mock_exam");
}

}  // namespace

namespace {

TEST_F(AppRootTest, TheUpdateDialogGetsTheContainersServiceKeptOutOfQmlsHands) {
  startApp();
  QObject* service = app->windowsUpdateService();
  EXPECT_EQ(service, container->read(windowsUpdateServiceProvider).get());
  // A QML engine may take ownership of a parentless object that an invokable method returns and
  // delete it at garbage collection. The container owns this service, so its ownership must be set
  // to C++ explicitly.
  EXPECT_EQ(QQmlEngine::objectOwnership(service), QQmlEngine::CppOwnership);
}

}  // namespace
