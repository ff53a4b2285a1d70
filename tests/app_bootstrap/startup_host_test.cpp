/*
 * Runs the start-up sequence against scripted steps and then restarts the resulting app tree by
 * hand. The first half drives StartupHost through success, failure, retry, a delayed first frame
 * and deletion in mid-run, reading the outcome from the host's state and from counters in the
 * steps. The second half builds AppBootstrap directly and draws frames manually, so the moment
 * between a restart and the disposal of the old tree can be inspected. The restart hook, the log
 * sink, the app session and the shared preferences are global, so each test has to leave them
 * cleared for the next.
 */
#include "app_bootstrap/startup_host.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "app_restart/restart_app.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/app_session.h"
#include "data/storage/storage_service.h"
#include "data/session/user_session_analytics.h"
#include "support/manual_frames.h"
#include "support/recording_analytics_sink.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "utils/log_utils.h"

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// Steps whose outcome each test scripts; every step takes a few milliseconds
// so that a second press can land while one run is under way.
struct ScriptedSteps {
  // Declared with the counters so that preferences opened by any run of the same script come from
  // one temporary folder.
  test::TempDataFolder folder;
  int preferenceLoads = 0;
  int userDatabasePreparations = 0;
  int endpointInits = 0;
  bool failEndpoint = false;
  bool failUserDatabase = false;

  // The returned steps capture this object, so the script must outlive the host and any run still
  // suspended. Counters rise before the sleep and the failure flags are read after it: a started
  // step counts even if it fails, and a flag changed between runs affects the next one.
  StartupSteps steps() {
    StartupSteps s;
    s.loadPreferences = [this]() -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
      ++preferenceLoads;
      co_await QCoro::sleepFor(5ms);
      co_return folder.openPreferences();
    };
    s.prepareUserDatabase = [this](std::shared_ptr<PreferencesStore>) -> QCoro::Task<> {
      ++userDatabasePreparations;
      co_await QCoro::sleepFor(1ms);
      if (failUserDatabase) throw DatabaseError("disk I/O error", 10);
    };
    s.initializeApiEndpoint = [this]() -> QCoro::Task<> {
      ++endpointInits;
      co_await QCoro::sleepFor(1ms);
      if (failEndpoint) throw ServiceError("endpoint unavailable");
    };
    return s;
  }
};

// Collects log lines while it exists. The sink is global, so only one capture can be active at a
// time, and the destructor must remove the sink because it refers to this object.
class LogCapture {
 public:
  LogCapture() {
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
  }
  ~LogCapture() { LogUtils::setSinkForTesting(nullptr); }
  bool contains(const QString& text) const {
    for (const auto& l : lines) if (l.contains(text)) return true;
    return false;
  }
  QStringList lines;
};

TEST(StartupHost, ASuccessfulRunShowsTheBootstrapWithTheLoadedPreferences) {
  ScriptedSteps script;
  StartupHost host(script.steps(), eventLoopFrameScheduler());
  EXPECT_EQ(host.bootstrap(), nullptr);
  test::waitFor(host.prepareApplication());
  ASSERT_NE(host.bootstrap(), nullptr);
  EXPECT_FALSE(host.startupFailed());
  EXPECT_FALSE(host.preparing());
  auto prefs = host.bootstrap()->container().read(sharedPreferencesProvider);
  EXPECT_EQ(prefs, host.bootstrap()->preferences());
  EXPECT_EQ(script.endpointInits, 1);
}

TEST(StartupHost, TheBootstrapIsMadeAtOnceButHandedOverOnceTheWindowHasDrawnItsFirstFrame) {
  ScriptedSteps script;
  StartupHost host(script.steps(), eventLoopFrameScheduler());
  OneShot<bool> firstFrame;
  // The host and the test share one completion: completing the local object below releases the
  // host's run. It is set before the run starts, so that the run has something to wait for.
  host.setFirstFrame(firstFrame);
  int handedOver = 0;
  QObject::connect(&host, &StartupHost::bootstrapChanged, [&] { ++handedOver; });
  auto running = host.prepareApplication();
  // The bootstrap is already a child of the host while the accessor still returns null. Looking it
  // up as a child is how the test sees this stage in between.
  ASSERT_TRUE(test::waitUntil([&] { return host.findChild<AppBootstrap*>() != nullptr; }));
  EXPECT_EQ(host.bootstrap(), nullptr) << "the view gets no tree before the first frame";
  EXPECT_EQ(handedOver, 0);
  EXPECT_TRUE(host.preparing());

  firstFrame.complete(true);
  test::waitFor(std::move(running));
  EXPECT_EQ(host.bootstrap(), host.findChild<AppBootstrap*>());
  EXPECT_EQ(handedOver, 1);
  EXPECT_FALSE(host.preparing());

  // A window that never draws gets its tree anyway.
  ScriptedSteps second;
  StartupHost hidden(second.steps(), eventLoopFrameScheduler());
  // This completion is never fulfilled, so the wait for the first frame must end by some other way
  // for the run to finish.
  hidden.setFirstFrame(OneShot<bool>());
  test::waitFor(hidden.prepareApplication());
  EXPECT_NE(hidden.bootstrap(), nullptr);
}

TEST(StartupHost, AFailedEndpointShowsRetryAndARetryRunsEverythingAgain) {
  ScriptedSteps script;
  script.failEndpoint = true;
  LogCapture log;
  StartupHost host(script.steps(), eventLoopFrameScheduler());
  // The run completes normally although the endpoint step threw; the host turns the exception into
  // its failed state and a log line.
  test::waitFor(host.prepareApplication());
  EXPECT_TRUE(host.startupFailed());
  EXPECT_EQ(host.bootstrap(), nullptr);
  EXPECT_TRUE(log.contains("应用启动失败: Exception: endpoint unavailable"));

  script.failEndpoint = false;
  host.retry();
  // No event loop has run since retry(), so the flag must be cleared within the call itself and
  // not when the new run gets going.
  EXPECT_FALSE(host.startupFailed()) << "the button disappears as soon as the retry starts";
  EXPECT_TRUE(host.preparing());
  ASSERT_TRUE(test::waitUntil([&] { return host.bootstrap() != nullptr; }));
  EXPECT_FALSE(host.startupFailed());
  // One load from the failed run and one from the retry make 2: the retry starts from the first
  // step and does not resume at the one that failed.
  EXPECT_EQ(script.preferenceLoads, 2);
  EXPECT_EQ(script.endpointInits, 2);
}

TEST(StartupHost, ASecondPressWhileARunIsUnderWayDoesNothing) {
  ScriptedSteps script;
  StartupHost host(script.steps(), eventLoopFrameScheduler());
  // A retry also works as the very first run. The second call finds that run suspended in its 5 ms
  // sleep and must not start another, otherwise the counter would reach 2.
  host.retry();
  host.retry();
  ASSERT_TRUE(test::waitUntil([&] { return host.bootstrap() != nullptr; }));
  EXPECT_EQ(script.preferenceLoads, 1);
}

TEST(StartupHost, AUserDatabaseFailureIsLoggedAndStartUpGoesOn) {
  ScriptedSteps script;
  script.failUserDatabase = true;
  LogCapture log;
  StartupHost host(script.steps(), eventLoopFrameScheduler());
  test::waitFor(host.prepareApplication());
  EXPECT_NE(host.bootstrap(), nullptr);
  EXPECT_TRUE(log.contains("⚠️ 用户数据库准备失败，应用将使用默认主题继续启动: "));
}

TEST(StartupHost, AHostThatWentAwayNeverTouchesItselfAgain) {
  ScriptedSteps script;
  auto* host = new StartupHost(script.steps(), eventLoopFrameScheduler());
  auto task = host->prepareApplication();
  // The run is suspended in the preferences step when the host goes away. That step still
  // finishes, since the script outlives the host, but the database step after it is never started
  // and its counter stays 0.
  delete host;
  test::waitFor(std::move(task));
  EXPECT_EQ(script.userDatabasePreparations, 0) << "the run stops at the first check after the await";
}

// --- restart -------------------------------------------------------------------

TEST(AppBootstrap, RestartMakesANewGenerationAndDisposesTheOldPairAfterTheNextFrame) {
  test::TempDataFolder folder;
  // Frames pass only when drawFrame() is called, which holds open the interval in which the old
  // container has been replaced but not disposed of.
  test::ManualFrames frames;
  auto bootstrap = std::make_unique<AppBootstrap>(folder.openPreferences(), frames.scheduler());
  auto firstContainer = bootstrap->sharedContainer();
  AppRouter* firstRouter = bootstrap->router();
  firstRouter->go("/profile");
  int generationSignals = 0;
  QObject::connect(bootstrap.get(), &AppBootstrap::generationChanged, [&] { ++generationSignals; });

  // The call takes no argument and finds the mounted bootstrap through the global restart hook. It
  // acts before returning, so the generation can be checked without running the event loop.
  restartApp();
  EXPECT_EQ(bootstrap->generation(), 1);
  EXPECT_EQ(generationSignals, 1);
  EXPECT_NE(bootstrap->sharedContainer(), firstContainer);
  EXPECT_NE(bootstrap->router(), firstRouter);
  EXPECT_EQ(bootstrap->router()->location(), QStringLiteral("/home"));
  EXPECT_EQ(bootstrap->container().read(sharedPreferencesProvider), bootstrap->preferences())
      << "the preferences store survives the restart";
  EXPECT_FALSE(firstContainer->isDisposed()) << "the old tree may still be drawing";

  frames.drawFrame();
  EXPECT_TRUE(firstContainer->isDisposed());

  // Destroying the bootstrap must empty the hook; otherwise the next restartApp() would call into
  // a deleted object.
  bootstrap.reset();
  restartApp();  // no bootstrap mounted: nothing happens
  EXPECT_FALSE(static_cast<bool>(restartHook()));
}

TEST(AppBootstrap, ANewGenerationStartsWithoutTheLegacySessionTokenOfTheLast) {
  test::TempDataFolder folder;
  test::ManualFrames frames;
  auto preferences = folder.openPreferences();
  StorageService::setSharedPreferences(preferences);
  preferences->setString(StorageService::kSessionTokenKey, QStringLiteral("legacy-token"));
  // The order matters: the token is stored first, then anything an earlier test left in the
  // session is dropped, and only then is the session initialised, which picks up the stored token.
  AppSession::instance().resetForTesting();
  test::waitFor(initAppSession());
  auto bootstrap = std::make_unique<AppBootstrap>(preferences, frames.scheduler());
  EXPECT_EQ(AppSession::instance().token(), QStringLiteral("legacy-token")) << "the first generation keeps it";

  restartApp();
  EXPECT_TRUE(AppSession::instance().token().isEmpty());

  frames.drawFrame();
  bootstrap.reset();
  // The session and the shared preferences outlive this test, so both are put back to empty to
  // keep the token away from later ones.
  AppSession::instance().resetForTesting();
  StorageService::setSharedPreferences(nullptr);
}

TEST(AppBootstrap, EveryGenerationReportsSignInsToTheAnalyticsFacade) {
  test::TempDataFolder folder;
  test::ManualFrames frames;
  test::AnalyticsScope analytics(/*collect=*/true);
  auto bootstrap = std::make_unique<AppBootstrap>(folder.openPreferences(), frames.scheduler());
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "first generation");
    if (restarted) restartApp();
    // The reporter is read again from the current container on each pass, so the second pass uses
    // the one made for the new generation. Two passes with one sign-in and one sign-off each give
    // the totals checked below.
    auto reporter = bootstrap->container().read(userSessionAnalyticsProvider);
    test::waitFor(reporter->signIn(QStringLiteral("u1"), QStringLiteral("PHONE")));
    test::waitFor(reporter->signOff());
  }
  EXPECT_EQ(analytics.sink->signIns, (QStringList{"u1", "u1"}));
  EXPECT_EQ(analytics.sink->signOffs, 2);
  frames.drawFrame();
}

TEST(AppBootstrap, RestartBeforeAnyBootstrapDoesNothing) {
  // This holds only if every bootstrap of an earlier test in the same process has been destroyed,
  // since the hook is shared by all of them.
  EXPECT_FALSE(static_cast<bool>(restartHook()));
  restartApp();
}

}  // namespace
