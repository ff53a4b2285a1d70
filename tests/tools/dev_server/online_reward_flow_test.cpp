/*
 * Follows a user's time in the app to the day's gold reward and checks that a restart on the same
 * day brings no second claim. A test opens the app, starts the tracker from the container that
 * made, and then lets seconds pass one by one. At the sixtieth second a claim goes to the server,
 * and the balance of 10 is checked both in the session and on the server.
 */
#include <gtest/gtest.h>

#include "data/areas/gold/gold_api_service.h"
#include "data/areas/gold/gold_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "services/online_time_tracker.h"
#include "support/dev_server_fixture.h"
#include "support/manual_ticker.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kRewardPhone = QStringLiteral("13600004747");
const QString kRewardPassword = QStringLiteral("online-pass-1");
const QString kClaimPath = QStringLiteral("/v1/gold/add-for-daily-punch");

// The tracker as the app runs it (the session's user, the gold service)
// against the dev server, with the ticks and the clock in the test's hands.
class OnlineRewardFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
    registerAccount(kRewardPhone, kRewardPassword);
  }
  void TearDown() override {
    if (container) container->dispose();
    // The sink captured this fixture, so it is removed before the fixture goes away, but after the
    // container is disposed, so that lines logged while disposing still have somewhere to go.
    LogUtils::setSinkForTesting(nullptr);
    DevServerTest::TearDown();
  }

  // A new generation of the app on the same preferences and stored session.
  std::shared_ptr<CurrentUserNotifier> openApp() {
    // The old container is disposed before the new one is made, so two generations do not answer
    // the same ticker.
    if (container) container->dispose();
    // The gold service's factory captures this raw pointer, so the client has to outlive the
    // container; TearDown keeps that order.
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(), currentUserWithoutAnalytics(), state::overrideWithValue(sharedPreferencesProvider, prefs),
        state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(std::make_shared<SettableAppLifecycle>())),
        state::overrideWithValue(onlineTimeTickerProvider, std::shared_ptr<Ticker>(ticker)),
        goldServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<GoldService>(std::make_shared<GoldApiService>(*c)); })});
    auto user = container->read(currentUserProvider);
    EXPECT_TRUE(test::waitUntil([&] { return user->restored(); }));
    return user;
  }
  std::shared_ptr<OnlineTimeTracker> startTracker() {
    auto tracker = container->read(onlineTimeTrackerProvider);
    tracker->start();
    return tracker;
  }
  void tick(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      // The clock moves before the tick fires, so the tracker finds the new time when it is
      // called. A minute is sixty steps of one second, not one jump.
      clock->advanceSeconds(1);
      ticker->fire();
    }
  }
  // Counts console lines that contain the claim path, so it relies on one such line for each
  // request.
  qsizetype claimsSent() const { return console.filter(kClaimPath).size(); }

  std::shared_ptr<test::ManualTicker> ticker = std::make_shared<test::ManualTicker>();
  std::shared_ptr<state::Container> container;
  QStringList lines;
};

TEST_F(OnlineRewardFlowTest, AMinuteInTheAppEarnsTheDaysRewardOnceAcrossARestart) {
  auto user = openApp();
  test::waitFor(user->login(kRewardPhone, kRewardPassword));
  ASSERT_TRUE(user->signedIn());
  ASSERT_EQ(user->state()->gold, 0);

  auto tracker = startTracker();
  tick(59);
  EXPECT_EQ(claimsSent(), 0);
  tick(1);
  ASSERT_TRUE(test::waitUntil([&] { return !tracker->claiming(); }));
  // The balance arrives separately from the end of the claim and gets its own wait. The user's
  // state is tested for null before its gold is read.
  ASSERT_TRUE(test::waitUntil([&] { return user->state() && user->state()->gold == 10; }))
      << "the balance was refreshed after the reward";
  EXPECT_EQ(claimsSent(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("🪙 [DailyPunchTracker] 今日在线奖励已到账")).size(), 1);
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["gold"], 10);

  // The app closes and opens again the same day: nothing more is claimed.
  tracker.reset();
  user = openApp();
  ASSERT_TRUE(user->signedIn()) << "the session was restored";
  tracker = startTracker();
  // Twice the time that earned the reward, so the lack of a claim cannot be put down to too short
  // a stay.
  tick(120);
  EXPECT_FALSE(tracker->claiming()) << "no claim went out";
  EXPECT_EQ(claimsSent(), 1);
  EXPECT_EQ(prefs->getString(QStringLiteral("dailyPunchTracker.attempted")), QStringLiteral("1"));
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["gold"], 10);
}

}  // namespace
}  // namespace pellbrook
