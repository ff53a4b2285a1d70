/*
 * Runs DailyPracticeController against a scripted HTTP server and checks which day's dashboard it
 * shows, caches and stores. The fixture answers dashboard requests from members that the tests
 * change between steps: a delay, a refusal or a different answered day per day key, and one streak
 * number that tells replies apart. Results are read from the controller's state, the server's list
 * of requests and StorageService. A restart is acted out by clearing the process-wide caches and
 * starting a new container, while the owner and the script live on. The script has to be set
 * before the load it is meant for.
 */
#include "data/areas/daily_practice/daily_practice_controller.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/async/clock.h"
#include "core/errors/state_error.h"
#include "support/api_service.h"
#include "data/storage/storage_service.h"
#include "data/session/user_data_owner_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
using Controller = DailyPracticeController;

const QString kDashboard = QStringLiteral("/v1/daily-practice/dashboard");
const QString kReset = QStringLiteral("/v1/daily-practice/reset");
const QString kSubject = QStringLiteral("s1");

// The dashboard data of a day as a server sends it.
Json dashboardData(const QString& day, int streak, const QString& selectedDay = {}) {
  // Two day keys that can differ: today.dayKey is the day given, calendar.selectedDayKey is
  // selectedDay, or the same day when that is empty. For 2026-01-05 alone both are 2026-01-05 and
  // the practice id is d-2026-01-05.
  return Json{{"today", Json{{"dailyPracticeId", toStd("d-" + day)}, {"dayKey", toStd(day)}}},
              {"streak", streak},
              {"calendar", Json{{"selectedDayKey", toStd(selectedDay.isEmpty() ? day : selectedDay)}}},
              {"feedPreview", Json{{"activeTab", "all"},
                                   {"tabs", Json::array({Json{{"key", "all"}, {"title", "全部"}}})},
                                   {"items", Json::array({Json{{"feedItemId", "f1"}, {"likeCount", 1}},
                                                          Json{{"feedItemId", "f2"}, {"likeCount", 5}}})}}}};
}

class DailyPracticeControllerTest : public test::ApiTestFixture {
 protected:
  // The order matters: the handlers must be in place before startContainer, because listening to
  // the controller starts its first load. When this returns, today's dashboard has been requested
  // once, so tests that count requests start from one or clear the list.
  void SetUp() override {
    ApiTestFixture::SetUp();
    Controller::resetProcessCachesForTesting();
    storeTokens(server->issueTokens(), /*guest=*/false);
    today = shanghaiDayKey(clock->now());
    // The script members are looked up when a request arrives, not when the handler is set, so a
    // test can change them at any point without registering it again.
    server->on("GET", kDashboard, [this](const RecordedRequest& r) {
      QString day = r.query.queryItemValue(QStringLiteral("dayKey"));
      if (day.isEmpty()) day = today;
      const int delay = delays.count(day) ? delays[day] : 0;
      // A refusal wins over answeredDay and is delayed like an answer, so a test can also look at
      // the state before an error comes in.
      if (refused.count(day)) return ScriptedReply::refuse(QStringLiteral("打卡服务繁忙")).delayed(delay);
      const QString answered = answeredDay.count(day) ? answeredDay[day] : day;
      return ScriptedReply::ok(dashboardData(day, streak, answered)).delayed(delay);
    });
    server->on("POST", kReset, [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"dailyPracticeId", "d-new"}, {"resetCount", 1}});
    });
    startContainer();
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
  }
  void TearDown() override {
    // The subscription goes before its container, and the container before the base fixture takes
    // down the client that the API service refers to.
    listening = {};
    container->dispose();
    container.reset();
    // The caches belong to the process, not to the container, so without this the next test would
    // start with this one's dashboards.
    Controller::resetProcessCachesForTesting();
    ApiTestFixture::TearDown();
  }

  // A new app generation (or, after resetting the process caches, a restart),
  // listening to the subject's controller as the daily page would.
  void startContainer() {
    listening = {};
    if (container) container->dispose();
    // The service gets a plain reference to the fixture's client, so the client has to outlive the
    // container. The owner is captured as a shared pointer, so one notifier serves each container
    // and a change of user outlasts a restart.
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        userDataOwnerProvider.overrideWith([o = owner](state::Ref&) { return o; }),
        dailyPracticeApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); })});
    listening = container->listen(dailyPracticeControllerProvider(kSubject), [](const auto&) {});
  }
  // Nothing known of any day, in memory or stored.
  void forgetEverything() {
    // A controller that is already running keeps its state, so callers follow this with
    // startContainer. All preferences are removed, not just the dashboards, while the server's
    // script stays as it is.
    Controller::resetProcessCachesForTesting();
    for (const QString& key : prefs->keys()) prefs->remove(key);
  }
  std::shared_ptr<Controller> controller() { return container->read(dailyPracticeControllerProvider(kSubject)); }
  // The streak shown, or -1 when no dashboard is shown.
  int shownStreak() {
    const auto& s = controller()->state();
    // The scripted streaks are above zero, so -1 can't be mistaken for a reply.
    return s.hasData() ? s.valueOrNull()->streak : -1;
  }
  QString shownDay() {
    const auto& s = controller()->state();
    return s.hasData() ? s.valueOrNull()->today.dayKey : QString();
  }
  // The request count keeps this from passing on a controller that has stopped loading without
  // having asked the server.
  bool settled() { return !controller()->state().isLoading() && server->requestCount(kDashboard) > 0; }
  bool stored(const QString& day, const QString& ownerMark = QStringLiteral("user-u1")) {
    // Snapshots are kept per subject, day and owner mark. The mark is user- followed by the user
    // id, or guest when there is no user.
    return test::waitFor(StorageService::loadDailyPracticeDashboard(kSubject, day, ownerMark)).has_value();
  }
  // The day keys the dashboard requests asked for, in order ("" for none).
  QStringList askedDays() const {
    QStringList out;
    for (const auto& r : server->requests(kDashboard)) out << r.query.queryItemValue(QStringLiteral("dayKey"));
    return out;
  }

  // Worked out once in SetUp; a test that moves the clock afterwards has to compute its own day.
  QString today;
  // Sent with every dashboard reply, whatever its day. Tests raise it between loads, so the number
  // shown tells a fresh reply from a snapshot.
  int streak = 1;
  // Keyed by the day requested; a day without an entry is answered without delay.
  std::map<QString, int> delays;
  std::set<QString> refused;
  std::map<QString, QString> answeredDay;  // the day a request of a day is answered for
  // Starts as u1, hence the mark user-u1 used throughout. Calling setUserId on it switches the
  // account under a running controller.
  std::shared_ptr<UserDataOwnerNotifier> owner = std::make_shared<UserDataOwnerNotifier>(QStringLiteral("u1"));
  std::shared_ptr<state::Container> container;
  state::Subscription listening;
};

// The home's warm-up and the page's own load overlap: one request, one
// dashboard or one error for both.
TEST_F(DailyPracticeControllerTest, OverlappingLoadsOfADaySendOneRequestAndShareItsOutcome) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "answered");
    // Needed in both rounds: a dashboard left from SetUp or from the first round would be a
    // fallback, and the refused round would not end in an error.
    forgetEverything();
    server->clearRequests();
    // Keeps the first request in flight while the warm-up and the second container join it.
    delays[today] = 150;
    if (refuse) refused.insert(today);
    startContainer();  // the page's controller starts its load
    auto warming = warmDailyPracticeDashboard(container, kSubject);
    // A separate container with its own controller for the same subject, so the single request
    // shows that sharing reaches across containers.
    auto other = std::make_shared<state::Container>(std::vector<state::Override>{
        userDataOwnerProvider.overrideWith([o = owner](state::Ref&) { return o; }),
        dailyPracticeApiServiceProvider.overrideWith(
            [c = client.get()](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); })});
    auto second = other->read(dailyPracticeControllerProvider(kSubject));
    auto secondSub = other->listen(dailyPracticeControllerProvider(kSubject), [](const auto&) {});
    // waitFor passes on what a task throws, so this also shows that a refused warm-up ends without
    // an exception.
    test::waitFor(std::move(warming));
    ASSERT_TRUE(test::waitUntil([&] { return !controller()->state().isLoading() && !second->state().isLoading(); }));
    EXPECT_EQ(server->requestCount(kDashboard), 1);
    EXPECT_EQ(controller()->state().hasError(), refuse);
    EXPECT_EQ(second->state().hasError(), refuse);
    if (refuse) {
      EXPECT_EQ(controller()->state().errorText(), second->state().errorText());
      EXPECT_EQ(friendlyErrorMessage(controller()->state().error()), QStringLiteral("打卡服务繁忙"));
    } else {
      EXPECT_EQ(*controller()->state().valueOrNull(), *second->state().valueOrNull());
    }
    secondSub = {};
    other->dispose();
    refused.clear();
  }
}

// A failed fetch falls back on what the day is known by; a day named
// explicitly never falls back on another day's dashboard.
TEST_F(DailyPracticeControllerTest, AFailedLoadKeepsASnapshotButANamedDayWithoutOneFails) {
  struct Case {
    const char* name;
    // nullopt reloads the day already shown, while an empty string asks for today. Both come down
    // to today here, and today has a dashboard to fall back on.
    std::optional<QString> day;  // what load is asked for
    Json snapshotOfThatDay;      // stored before the load; null: none
    bool endsInError;
  };
  const QString other = QStringLiteral("2026-01-05");
  const std::vector<Case> cases = {
      {"the day shown, failing", std::nullopt, nullptr, false},
      {"today again by an empty day", QString(), nullptr, false},
      {"a named day with a stored snapshot", other, dashboardData(other, 7), false},
      {"a named day without a snapshot", other, nullptr, true},
      {"a named day whose snapshot does not read", other, Json{{"today", "d1"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetEverything();
    refused.clear();
    startContainer();
    // Today must be known before the server starts refusing, because the first two cases rely on
    // it and the named days must not borrow it.
    ASSERT_TRUE(test::waitUntil([&] { return shownStreak() == 1; }));
    if (!c.snapshotOfThatDay.is_null()) {
      // Stored after forgetEverything, which would have removed it, and under the current owner's
      // mark, without which the load would not find it.
      test::waitFor(StorageService::saveDailyPracticeDashboard(kSubject, other, c.snapshotOfThatDay, "user-u1"));
    }
    refused = {today, other};
    // A failed load ends in the controller's state and doesn't throw; an exception here would fail
    // the test.
    test::waitFor(controller()->load(c.day));
    EXPECT_EQ(controller()->state().hasError(), c.endsInError);
    if (c.endsInError) { EXPECT_EQ(friendlyErrorMessage(controller()->state().error()), QStringLiteral("打卡服务繁忙")); }
    // The server's streak is 1, so 7 can come from nothing but the stored snapshot.
    if (!c.snapshotOfThatDay.is_null() && !c.endsInError) { EXPECT_EQ(shownStreak(), 7); }
  }
}

TEST_F(DailyPracticeControllerTest, AnEmptyDayForgetsTheNamedDayAndKeepsItShownUntilTodayArrives) {
  const QString named = QStringLiteral("2026-01-05");
  test::waitFor(controller()->load(named));
  EXPECT_EQ(controller()->dayKey(), named);
  EXPECT_EQ(shownDay(), named);

  // The delay leaves time to look at the state between the call and the reply, and streak 2 tells
  // that reply from the dashboard SetUp loaded with streak 1.
  delays[today] = 150;
  streak = 2;
  // The task starts running when it is called, so the next check sees the state after the load has
  // begun and before it has ended.
  auto loading = controller()->load(QString());
  EXPECT_EQ(shownDay(), named) << "the previous dashboard stays while today is fetched";
  test::waitFor(std::move(loading));
  EXPECT_EQ(shownDay(), today);
  EXPECT_EQ(shownStreak(), 2);
  EXPECT_EQ(controller()->dayKey(), today);
  // The handler answers a request without a day as today too, so the day shown would not reveal a
  // missing dayKey; the recorded query does.
  EXPECT_EQ(askedDays().last(), today) << "an empty day asks for today";
}

// The request is keyed by the day asked, the caches by the day answered.
TEST_F(DailyPracticeControllerTest, AnAnswerForAnotherDayIsCachedUnderThatDay) {
  const QString asked = QStringLiteral("2026-01-05");
  const QString answered = QStringLiteral("2026-01-06");
  // The reply now has today.dayKey 2026-01-05 but calendar.selectedDayKey 2026-01-06. The
  // controller goes by the second, for its own dayKey and for the stored snapshot.
  answeredDay[asked] = answered;
  test::waitFor(controller()->load(asked));
  EXPECT_EQ(controller()->dayKey(), answered);
  EXPECT_TRUE(stored(answered));
  EXPECT_FALSE(stored(asked));

  // After a restart, with the server refusing, only the answered day is known.
  Controller::resetProcessCachesForTesting();
  startContainer();
  // With all three days refused, a dashboard for either named day can come from storage alone:
  // 2026-01-05 finds nothing and fails, 2026-01-06 finds the snapshot.
  refused = {today, asked, answered};
  test::waitFor(controller()->load(asked));
  EXPECT_TRUE(controller()->state().hasError());
  test::waitFor(controller()->load(answered));
  EXPECT_TRUE(controller()->state().hasData());
}

TEST_F(DailyPracticeControllerTest, ARestartShowsTheStoredSnapshotBeforeTheReply) {
  // The stored snapshot is the reply's data as received.
  const auto storedMap = test::waitFor(StorageService::loadDailyPracticeDashboard(kSubject, today, "user-u1"));
  ASSERT_TRUE(storedMap.has_value());
  EXPECT_EQ(*storedMap, dashboardData(today, 1));

  // Memory is cleared but the preferences are not, so the streak of 1 checked below must come from
  // storage.
  Controller::resetProcessCachesForTesting();
  delays[today] = 200;
  streak = 5;
  startContainer();
  // Checked without waiting, so the snapshot has to be in the state by the time startContainer
  // returns.
  EXPECT_EQ(shownStreak(), 1) << "shown at once from the preferences";
  EXPECT_TRUE(test::waitUntil([&] { return shownStreak() == 5; }));
  // One request from SetUp and one after the restart: showing the snapshot doesn't replace the
  // fetch.
  EXPECT_EQ(server->requestCount(kDashboard), 2);
}

// Tapping day A, then day B: B stays shown however late A answers; A is
// still cached.
TEST_F(DailyPracticeControllerTest, ALoadOvertakenByALaterDayChangesNothingShown) {
  const QString dayA = QStringLiteral("2026-01-05");
  const QString dayB = QStringLiteral("2026-01-06");
  // B has no delay, so its reply overtakes A's although A was asked first.
  delays[dayA] = 250;
  auto loadingA = controller()->load(dayA);
  auto loadingB = controller()->load(dayB);
  test::waitFor(std::move(loadingB));
  // A's task is awaited as well; otherwise the checks could run before its late reply and prove
  // nothing.
  test::waitFor(std::move(loadingA));
  EXPECT_EQ(shownDay(), dayB);
  EXPECT_EQ(controller()->dayKey(), dayB);
  EXPECT_TRUE(stored(dayA)) << "the late answer still fills the caches";
  EXPECT_TRUE(stored(dayB));
}

TEST_F(DailyPracticeControllerTest, AnotherAccountNeverSeesThePreviousUsersDashboard) {
  struct Case {
    const char* name;
    std::optional<QString> next;
    QString mark;
  };
  const std::vector<Case> cases = {
      {"another member", QStringLiteral("u2"), QStringLiteral("user-u2")},
      {"a guest", std::nullopt, QStringLiteral("guest")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->setUserId(QStringLiteral("u1"));
    forgetEverything();
    streak = 1;
    startContainer();
    ASSERT_TRUE(test::waitUntil([&] { return shownStreak() == 1; }));

    // Three streaks tell the replies apart: 1 is the first user's old dashboard, 9 the next
    // owner's and 3 the first user's new one.
    streak = 9;
    delays[today] = 150;
    owner->setUserId(c.next);
    // Read straight after the switch with the reply still delayed, so a dashboard carried over
    // from u1 would show up as 1.
    EXPECT_EQ(shownStreak(), -1) << "nothing of the first user while the second's loads";
    EXPECT_TRUE(test::waitUntil([&] { return shownStreak() == 9; }));
    EXPECT_TRUE(stored(today, c.mark));
    delays.clear();

    // Back to the first user: their own dashboard, never the other's.
    streak = 3;
    delays[today] = 150;
    owner->setUserId(QStringLiteral("u1"));
    // The first user's own snapshot is back at once, 1 and not 9, and the delayed reply then
    // brings 3.
    EXPECT_EQ(shownStreak(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return shownStreak() == 3; }));
    delays.clear();
  }
}

TEST_F(DailyPracticeControllerTest, AResetNeedsAShownDashboardThenReloads) {
  // Nothing known and the server refusing: loading, then the error form.
  forgetEverything();
  refused.insert(today);
  delays[today] = 150;
  startContainer();
  const auto refusal = [&]() -> QString {
    try {
      test::waitFor(controller()->reset());
    } catch (const StateError& e) {
      return e.message();
    }
    // Returned when nothing was thrown, so the comparison fails with a readable text.
    return QStringLiteral("(went through)");
  };
  // The delayed refusal gives two states without data to try in turn: still loading, then failed.
  // reset must turn down both before it sends anything.
  ASSERT_TRUE(controller()->state().isLoading());
  EXPECT_EQ(refusal(), QStringLiteral("每日打卡数据未加载"));
  ASSERT_TRUE(test::waitUntil([&] { return controller()->state().hasError(); }));
  EXPECT_EQ(refusal(), QStringLiteral("每日打卡数据未加载"));
  EXPECT_EQ(server->requestCount(kReset), 0);

  refused.clear();
  delays.clear();
  test::waitFor(controller()->load());
  const int dashboards = server->requestCount(kDashboard);
  const DailyPracticeToday fresh = test::waitFor(controller()->reset());
  // This id comes from the reply to the reset itself; the scripted dashboard that is loaded
  // afterwards still says d- and the day.
  EXPECT_EQ(fresh.dailyPracticeId, "d-new");
  ASSERT_EQ(server->requestCount(kReset), 1);
  // The practice id sent is that of the dashboard shown, which is why reset needs one.
  EXPECT_EQ(server->requests(kReset)[0].body,
            (Json{{"subjectId", "s1"}, {"dailyPracticeId", toStd("d-" + today)}, {"timeZone", "Asia/Shanghai"}}));
  EXPECT_EQ(server->requestCount(kDashboard), dashboards + 1) << "the day is loaded again";
}

TEST_F(DailyPracticeControllerTest, FeedChangesAreShownAndStored) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>()> change;
    QString tab;
    QList<int> likeCounts;
    QList<bool> liked;
  };
  DailyPracticeFeed page;
  page.hasMore = true;
  DailyPracticeFeedItem fresh;
  fresh.feedItemId = QStringLiteral("f9");
  fresh.likeCount = 2;
  page.items = {fresh};
  // The cases run in this order on one controller, each starting from what the last one left. f2
  // begins with 5 likes, the first case makes it 6, and the next two expect that 6.
  const std::vector<Case> cases = {
      {"a like of a shown item", [&] { return controller()->patchFeedLikeSnapshot("f2", "all", 6, true); }, "all",
       {1, 6}, {false, true}},
      {"a like of an unknown item still stores the tab",
       [&] { return controller()->patchFeedLikeSnapshot("nope", "friends", 3, true); }, "friends", {1, 6},
       {false, true}},
      {"an unlike without a count keeps the count",
       [&] { return controller()->patchFeedLikeSnapshot("f2", "all", std::nullopt, false); }, "all", {1, 6},
       {false, false}},
      {"a fresh first page replaces the items", [&] { return controller()->replaceFeedPreviewSnapshot(page, "mine"); },
       "mine", {2}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::waitFor(c.change());
    const DailyPracticeFeedPreview& preview = controller()->state().valueOrNull()->feedPreview;
    EXPECT_EQ(preview.activeTab, c.tab);
    // The replacing page brings no tabs of its own, so the one tab must be carried over from the
    // dashboard.
    ASSERT_EQ(preview.tabs.size(), 1) << "the tabs stay";
    QList<int> counts;
    QList<bool> liked;
    for (const auto& item : preview.items) {
      counts << item.likeCount;
      liked << item.liked;
    }
    EXPECT_EQ(counts, c.likeCounts);
    EXPECT_EQ(liked, c.liked);
    const auto storedMap = test::waitFor(StorageService::loadDailyPracticeDashboard(kSubject, today, "user-u1"));
    ASSERT_TRUE(storedMap.has_value());
    // Compared as records, so the stored map has to read back as exactly what is shown.
    EXPECT_EQ(DailyPracticeDashboard::fromMap(*storedMap), *controller()->state().valueOrNull());
  }
  EXPECT_TRUE(controller()->state().valueOrNull()->feedPreview.hasMore);
}

// "Today" is the date in Asia/Shanghai, the zone every request names: late in
// a UTC evening it is already the next day there.
TEST_F(DailyPracticeControllerTest, TodayIsTheDateInShanghai) {
  QDateTime evening = clock->now().toUTC();
  // Shanghai is eight hours ahead of UTC, so 20:30 UTC is 04:30 there on the next date.
  evening.setTime(QTime(20, 30));
  // The clock is set back, not forward. At 10:00 UTC on the 16th, 20:30 is still to come, so the
  // 15th is taken and Shanghai's date is the 16th.
  if (evening > clock->now()) evening = evening.addDays(-1);
  clock->set(evening);
  forgetEverything();
  server->clearRequests();
  startContainer();
  const QString shanghai = evening.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  ASSERT_TRUE(test::waitUntil([&] { return shownDay() == shanghai; }));
  // The fixture's today may now be another date, but the handler uses it just for requests without
  // a day, and this shows that the request named one.
  EXPECT_EQ(askedDays(), QStringList{shanghai});
  EXPECT_EQ(controller()->dayKey(), shanghai);
}

}  // namespace
}  // namespace pellbrook
