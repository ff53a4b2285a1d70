/*
 * Runs an online-time tracker through simulated seconds and checks when it claims the daily
 * reward, what it writes to preferences and what it does after the server answers. The fixture
 * installs a fake clock and a log sink. A Rig then builds one tracker inside a state container
 * whose lifecycle, ticker, account and gold service are test doubles. Tests set up the doubles,
 * call start(), and then call tick(), which moves the clock and fires the ticker. Results are read
 * from the preferences, the doubles' counters and the captured log. The clock is shared by the
 * Rigs of a test, so table-driven tests set it again for each case.
 */
#include "services/online_time_tracker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/async/clock.h"
#include "core/async/one_shot.h"
#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "core/state/container.h"
#include "data/areas/gold/gold_service.h"
#include "data/storage/preferences_provider.h"
#include "support/manual_ticker.h"
#include "support/qt_printers.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;

const QString kToday = QStringLiteral("2026-03-10");
const QString kSecondsKey = QStringLiteral("dailyPunchTracker.seconds");
const QString kAttemptedKey = QStringLiteral("dailyPunchTracker.attempted");
const QString kDayKeyKey = QStringLiteral("dailyPunchTracker.dayKey");
const QString kUserIdKey = QStringLiteral("dailyPunchTracker.userId");
const QString kArrived = QStringLiteral("🪙 [DailyPunchTracker] 今日在线奖励已到账");
const QString kFailed = QStringLiteral("❌ [DailyPunchTracker] 领取在线奖励失败: ");

// "<key>:<day>:<user>", the key a scope's counters are saved under.
QString scoped(const QString& key, const QString& day, const QString& user) {
  return key + QLatin1Char(':') + day + QLatin1Char(':') + user;
}

// 10:00 in Shanghai on kToday.
QDateTime morning() { return QDateTime(QDate(2026, 3, 10), QTime(2, 0), QTimeZone::utc()); }

User member(const QString& id, const QString& nickname) {
  User user;
  user.id = id;
  user.nickname = nickname;
  return user;
}

// Stands in for the signed-in account. refreshGold only counts its calls, which lets a test tell a
// claim that refreshed the balance from one that did not.
class FakeRewardAccount : public RewardAccount {
 public:
  std::optional<User> user() const override { return signedIn; }
  QCoro::Task<> refreshGold() override {
    ++refreshes;
    co_return;
  }
  // std::nullopt means signed out. Changing this field notifies nobody, so the tests fire a tick
  // after a change before they expect the tracker to have moved to the other user.
  std::optional<User> signedIn;
  int refreshes = 0;
};

// How the server answers a claim.
enum class Answer { Awarded, AlreadyGiven, Refused, Unreachable };

// Answers every claim with `answer`; while `gate` is set a claim waits for it.
class RecordingGoldService : public GoldService {
 public:
  // The base gets a null argument because addForDailyPunch, the call these tests count, is
  // overridden here and does not use it.
  RecordingGoldService() : GoldService(nullptr) {}
  QCoro::Task<GoldRewardResult> addForDailyPunch() override {
    // Counted before the wait, so a claim held at the gate already shows in `calls`. The answer is
    // read after the wait, so the value in force when the gate opens is the one that decides.
    ++calls;
    if (gate) {
      auto waiting = gate->wait(-1ms);
      co_await waiting;
    }
    switch (answer) {
      // Awarded and AlreadyGiven are both normal results that differ in one flag, while the other
      // two answers leave the coroutine as exceptions. The tests rely on this split: a result
      // marks the day as tried, whereas one failure does not.
      case Answer::Awarded: co_return GoldRewardResult{.awarded = true};
      case Answer::AlreadyGiven: co_return GoldRewardResult{.awarded = false};
      case Answer::Refused: throw ServiceError(QStringLiteral("今日奖励已领完"));
      case Answer::Unreachable:
        throw ApiError(ApiError::Kind::ConnectionError, {QStringLiteral("POST"), QStringLiteral("/v1/gold/add-for-daily-punch")});
    }
    // Keeps a value outside the enumerators from running off the end of a coroutine that has to
    // produce a result, which would be undefined behaviour.
    co_return GoldRewardResult{};
  }
  Answer answer = Answer::Awarded;
  std::optional<OneShot<bool>> gate;
  int calls = 0;
};

// One tracker over its own preferences, app state, ticker, account and gold.
struct Rig {
  // The seed runs before start() creates the tracker, so the tracker finds those values as if an
  // earlier run had saved them. User "u1" is signed in by default; a test that needs someone else
  // changes the account before start().
  explicit Rig(const std::function<void(PreferencesStore&)>& seed = {}) {
    prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
    if (seed) seed(*prefs);
    account->signedIn = member(QStringLiteral("u1"), QStringLiteral("小青"));
  }
  ~Rig() {
    // The container exists only after start(), so a Rig that was never started has nothing to
    // dispose.
    if (container) container->dispose();
  }

  std::shared_ptr<OnlineTimeTracker> start() {
    // The providers are typed by interface, hence the casts from the concrete doubles. The Rig
    // keeps its own pointers to the same objects, so a test can go on changing them while the
    // tracker uses them.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs),
        state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle)),
        state::overrideWithValue(onlineTimeTickerProvider, std::shared_ptr<Ticker>(ticker)),
        state::overrideWithValue(rewardAccountProvider, std::shared_ptr<RewardAccount>(account)),
        state::overrideWithValue(goldServiceProvider, std::shared_ptr<GoldService>(gold))});
    tracker = container->read(onlineTimeTrackerProvider);
    tracker->start();
    return tracker;
  }
  // Seconds pass, the ticker firing after each (when it runs).
  void tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      // The clock moves before the ticker fires, so the handler sees the second that has just
      // passed: after tick(60) from a fresh start, the last firing sees 60 seconds. The clock
      // moves even while the ticker is stopped, which is how time spent in the background is
      // simulated.
      clock().advanceSeconds(1);
      ticker->fire();
    }
  }
  // The unchecked downcast holds because SetUp stores a FakeClock in the handle. After TearDown
  // the handle is empty and this must not be called.
  FakeClock& clock() { return *std::static_pointer_cast<FakeClock>(clockHandle); }
  QString pref(const QString& key) const { return prefs->getString(key).value_or(QStringLiteral("<none>")); }
  void signIn(const QString& id, const QString& nickname = QStringLiteral("同学")) {
    account->signedIn = member(id, nickname);
  }

  static inline std::shared_ptr<Clock> clockHandle;
  // Declared before the other instance members and therefore destroyed after them, so the
  // directory outlives the store whose file lies in it.
  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> prefs;
  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<test::ManualTicker> ticker = std::make_shared<test::ManualTicker>();
  std::shared_ptr<FakeRewardAccount> account = std::make_shared<FakeRewardAccount>();
  std::shared_ptr<RecordingGoldService> gold = std::make_shared<RecordingGoldService>();
  std::shared_ptr<state::Container> container;
  std::shared_ptr<OnlineTimeTracker> tracker;
};

// The current scope of kToday and "u1" with these counters.
std::function<void(PreferencesStore&)> today(const QString& seconds, const QString& attempted = QStringLiteral("0")) {
  return [seconds, attempted](PreferencesStore& prefs) {
    // Day and user match the fake clock's morning and the Rig's default user, so the tracker
    // carries on with these counters instead of switching to another scope.
    prefs.setString(kDayKeyKey, kToday);
    prefs.setString(kUserIdKey, QStringLiteral("u1"));
    prefs.setString(kSecondsKey, seconds);
    prefs.setString(kAttemptedKey, attempted);
  };
}

// Each app state and whether the time in it counts.
struct AppStateCase {
  AppLifecycleState state;
  bool counts;
};
const std::vector<AppStateCase> kAppStates = {{AppLifecycleState::Resumed, true},
                                              {AppLifecycleState::Inactive, true},
                                              {AppLifecycleState::Hidden, false},
                                              {AppLifecycleState::Paused, false}};

class OnlineTimeTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<FakeClock>(morning());
    // One clock object is shared three ways: the fixture sets it, Rig::tick advances it and
    // AppClock hands it to the code under test. Replacing just one of these would let them drift
    // apart.
    Rig::clockHandle = clock;
    AppClock::setForTesting(clock);
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
  }
  void TearDown() override {
    // The sink captures the fixture, so it has to be removed before the fixture is destroyed. Rigs
    // are locals of the test body and are already gone by now, which means their disposal still
    // ran with the fake clock and the sink in place.
    LogUtils::setSinkForTesting(nullptr);
    AppClock::setForTesting(nullptr);
    Rig::clockHandle.reset();
  }
  // Counts the lines that contain the text, so an expected line may be given by its beginning or
  // by a fragment.
  qsizetype logged(const QString& text) const { return lines.filter(text).size(); }

  std::shared_ptr<FakeClock> clock;
  QStringList lines;
};

// The stored count and the running session together must reach 60. With 45 stored, 14 ticks give
// 59 and no claim, and the 15th gives 60 and claims. Text that is not a whole number of zero or
// more counts as 0, so "59.5" needs the full 60 ticks, not one.
TEST_F(OnlineTimeTrackerTest, TheTickThatReachesAMinuteClaims) {
  struct Case {
    const char* what;
    std::optional<QString> stored;  // the count already kept today
    qint64 readsAs;
    int ticksToMinute;
  };
  const std::vector<Case> cases = {
      {"a fresh day", std::nullopt, 0, 60},
      {"seconds counted earlier today", QStringLiteral("45"), 45, 15},
      {"a count that is no number", QStringLiteral("abc"), 0, 60},
      {"a fraction", QStringLiteral("59.5"), 0, 60},
      {"a count below zero", QStringLiteral("-30"), 0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.stored ? today(*c.stored) : std::function<void(PreferencesStore&)>());
    clock->set(morning());
    auto tracker = rig.start();
    const QString before = rig.pref(kSecondsKey);
    rig.tick(c.ticksToMinute - 1);
    EXPECT_EQ(rig.gold->calls, 0);
    EXPECT_EQ(rig.pref(kSecondsKey), before) << "the running session is not written yet";
    rig.tick();
    EXPECT_EQ(rig.gold->calls, 1);
    // Without a gate the claim runs to its end inside the tick, so the result can be checked at
    // once without waiting.
    EXPECT_FALSE(tracker->claiming());
    EXPECT_EQ(rig.pref(kSecondsKey), QString::number(c.readsAs + c.ticksToMinute)) << "the claim wrote the count";
  }
}

TEST_F(OnlineTimeTrackerTest, AFailedClaimIsTriedAgainOnTheFirstTickFifteenSecondsLater) {
  struct Case {
    const char* what;
    Answer answer;
    QString logLine;
  };
  const std::vector<Case> cases = {
      {"refused", Answer::Refused, kFailed + QStringLiteral("Exception: 今日奖励已领完")},
      {"unreachable", Answer::Unreachable, kFailed + QStringLiteral("ApiError [connectionError]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    clock->set(morning());
    Rig rig;
    rig.gold->answer = c.answer;
    rig.start();
    rig.tick(60);
    ASSERT_EQ(rig.gold->calls, 1);
    EXPECT_EQ(logged(c.logLine), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(rig.pref(kAttemptedKey), "0") << "a failed claim leaves the day untried";
    // The first claim was made at second 60, so these ticks end at second 74, one short of the
    // retry. The next tick reaches 75 and claims again.
    rig.tick(14);
    EXPECT_EQ(rig.gold->calls, 1);
    rig.tick();
    EXPECT_EQ(rig.gold->calls, 2);
    EXPECT_EQ(rig.account->refreshes, 0);
  }
}

TEST_F(OnlineTimeTrackerTest, TheServersAnswerMarksTheDayTriedAndOnlyARewardRefreshesTheBalance) {
  struct Case {
    Answer answer;
    int refreshes;
  };
  // The one number serves as the expected count of signals, balance refreshes and arrival log
  // lines, since all three go with a reward: 1 when awarded, 0 when it was already given.
  for (const auto& c : std::vector<Case>{{Answer::Awarded, 1}, {Answer::AlreadyGiven, 0}}) {
    SCOPED_TRACE(c.refreshes ? "awarded" : "already given");
    lines.clear();
    clock->set(morning());
    Rig rig;
    rig.gold->answer = c.answer;
    auto tracker = rig.start();
    QSignalSpy arrived(tracker.get(), &OnlineTimeTracker::rewardArrived);
    rig.tick(60);
    ASSERT_EQ(rig.gold->calls, 1);
    EXPECT_EQ(arrived.size(), c.refreshes) << "the user is told of a reward, and only of one";
    EXPECT_EQ(rig.pref(kAttemptedKey), "1");
    EXPECT_EQ(rig.pref(scoped(kAttemptedKey, kToday, "u1")), "1");
    EXPECT_EQ(rig.account->refreshes, c.refreshes);
    EXPECT_EQ(logged(kArrived), c.refreshes);
    // The count goes on for the rest of the day; no second claim follows.
    rig.tick(300);
    EXPECT_EQ(rig.gold->calls, 1);
    // The claim ended the session at 60. The first of the 300 ticks opens a new session with
    // nothing elapsed and the other 299 add a second each, giving 359.
    EXPECT_EQ(tracker->liveSeconds(), 60 + 299) << "counting resumes on the tick after the claim";
  }
}

// A nickname made up of whitespace counts as none, and that includes U+3000, which a check for
// ASCII blanks alone would miss.
TEST_F(OnlineTimeTrackerTest, OnlyASignedInUserWithANicknameIsCounted) {
  struct Case {
    const char* what;
    std::optional<User> user;
  };
  const std::vector<Case> cases = {
      {"empty nickname", member("u1", "")},
      {"blanks", member("u1", " \t ")},
      {"an ideographic space", member("u1", QStringLiteral("\u3000"))},
      {"signed out", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock->set(morning());
    Rig rig;
    rig.account->signedIn = c.user;
    auto tracker = rig.start();
    rig.tick(120);
    EXPECT_EQ(rig.gold->calls, 0);
    EXPECT_EQ(tracker->liveSeconds(), 0);
    EXPECT_EQ(rig.pref(kSecondsKey), "0");
    // The ticker waits for a user who may be counted.
    rig.signIn(QStringLiteral("u1"), QStringLiteral("小青"));
    rig.tick(60);  // the session starts on the first of them
    EXPECT_EQ(rig.gold->calls, 0);
    // The first tick after signing in opened the session at 0, so 60 ticks made 59 seconds. This
    // 61st tick brings the count to 60.
    rig.tick();
    EXPECT_EQ(rig.gold->calls, 1);
  }
}

TEST_F(OnlineTimeTrackerTest, InactiveCountsLikeResumedWhileHiddenAndPausedStopAfterAFlush) {
  for (const auto& c : kAppStates) {
    SCOPED_TRACE(int(c.state));
    clock->set(morning());
    Rig rig;
    auto tracker = rig.start();
    rig.tick(20);
    rig.lifecycle->set(c.state);
    EXPECT_EQ(rig.pref(kSecondsKey), c.counts ? "0" : "20") << "leaving the foreground writes the count";
    EXPECT_EQ(rig.ticker->running(), c.counts);
    rig.tick(30);
    // Hidden and Paused keep the 20 seconds written on leaving, although the clock moved on by 30.
    // After the return to Resumed, 5 ticks add the full 5 seconds, so the session opens at the
    // change of state itself and not on the next tick: 25, against 20 + 30 + 5 = 55 for the states
    // that count.
    EXPECT_EQ(tracker->liveSeconds(), c.counts ? 50 : 20);
    rig.lifecycle->set(AppLifecycleState::Resumed);
    EXPECT_TRUE(rig.ticker->running());
    rig.tick(5);
    EXPECT_EQ(tracker->liveSeconds(), c.counts ? 55 : 25);
  }
}

TEST_F(OnlineTimeTrackerTest, AtShanghaiMidnightTheOldDayKeepsItsSecondsAndTheNewDayClaimsAgain) {
  const QString nextDay = QStringLiteral("2026-03-11");
  struct Case {
    const char* what;
    std::optional<QString> savedSeconds;  // the new day's counters, saved earlier
    QString savedAttempted;
    std::optional<int> ticksToClaim;
  };
  const std::vector<Case> cases = {
      {"nothing saved", std::nullopt, QString(), 60},
      {"seconds saved", QStringLiteral("50"), QStringLiteral("0"), 10},
      {"tried already", QStringLiteral("20"), QStringLiteral("1"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 23:59:30 in Shanghai; today's reward was claimed earlier.
    clock->set(QDateTime(QDate(2026, 3, 10), QTime(15, 59, 30), QTimeZone::utc()));
    Rig rig([&](PreferencesStore& prefs) {
      today(QStringLiteral("100"), QStringLiteral("1"))(prefs);
      if (c.savedSeconds) {
        // The new day's counters go under the scoped keys, because the unscoped keys hold the
        // current scope, which is still kToday. The tracker has to load them from there when the
        // day changes.
        prefs.setString(scoped(kSecondsKey, nextDay, "u1"), *c.savedSeconds);
        prefs.setString(scoped(kAttemptedKey, nextDay, "u1"), c.savedAttempted);
      }
    });
    auto tracker = rig.start();
    rig.tick(29);
    EXPECT_EQ(rig.pref(kDayKeyKey), kToday);
    rig.tick();  // 00:00:00: the first tick of the new day
    // 100 seconds were stored and 30 ticks passed, the last of them landing on midnight. That
    // final second is credited to the old day, and the new day's session starts from its own saved
    // count, so with 50 saved, 10 more ticks reach 60.
    EXPECT_EQ(rig.pref(scoped(kSecondsKey, kToday, "u1")), "130");
    EXPECT_EQ(rig.pref(scoped(kAttemptedKey, kToday, "u1")), "1");
    EXPECT_EQ(rig.pref(kDayKeyKey), nextDay);
    EXPECT_EQ(rig.pref(kSecondsKey), c.savedSeconds.value_or(QStringLiteral("0")));
    EXPECT_EQ(rig.pref(kAttemptedKey), c.savedAttempted == "1" ? "1" : "0");
    if (c.ticksToClaim) {
      rig.tick(*c.ticksToClaim - 1);
      EXPECT_EQ(rig.gold->calls, 0);
      rig.tick();
      EXPECT_EQ(rig.gold->calls, 1);
    } else {
      // 20 saved seconds plus 120 ticks go well past 60, so what prevents a claim here is the
      // saved tried mark and not a low count.
      rig.tick(120);
      EXPECT_EQ(rig.gold->calls, 0);
    }
  }
}

TEST_F(OnlineTimeTrackerTest, EachUserKeepsTheirOwnCountsAndTriedMarkAcrossSignIns) {
  Rig rig;
  auto tracker = rig.start();
  rig.tick(70);  // claimed at 60
  ASSERT_EQ(rig.gold->calls, 1);

  rig.signIn(QStringLiteral("u2"));
  rig.tick();
  // The claim at 60 closed the session and tick 61 opened the next one. The tick that notices u2
  // is the 71st, so u1 gains 10 seconds and is saved with 70.
  EXPECT_EQ(rig.pref(scoped(kSecondsKey, kToday, "u1")), "70");
  EXPECT_EQ(rig.pref(scoped(kAttemptedKey, kToday, "u1")), "1");
  EXPECT_EQ(rig.pref(kUserIdKey), "u2");
  EXPECT_EQ(rig.pref(kSecondsKey), "0");
  EXPECT_EQ(rig.pref(kAttemptedKey), "0");
  rig.tick(30);

  rig.signIn(QStringLiteral("u1"));
  rig.tick();
  // u2's session opened on the tick that noticed the sign-in. The 30 ticks after it, plus the one
  // that notices u1's return, make 31.
  EXPECT_EQ(rig.pref(scoped(kSecondsKey, kToday, "u2")), "31");
  EXPECT_EQ(rig.pref(kSecondsKey), "70");
  EXPECT_EQ(rig.pref(kAttemptedKey), "1");
  rig.tick(100);
  EXPECT_EQ(rig.gold->calls, 1) << "u1's day stays tried";

  rig.signIn(QStringLiteral("u2"));
  rig.tick();
  // 31 + 28 = 59, so no claim yet. The next tick reaches 60 and makes u2's own claim, which u1's
  // tried mark does not prevent.
  rig.tick(28);
  EXPECT_EQ(rig.gold->calls, 1);
  rig.tick();
  EXPECT_EQ(rig.gold->calls, 2) << "u2 goes on from 31 seconds";

  // Signed out: the scope's user part is "__anonymous__", and nothing counts.
  rig.account->signedIn.reset();
  rig.tick(5);
  EXPECT_EQ(rig.pref(kUserIdKey), "");
  rig.signIn(QStringLiteral("u1"));
  rig.tick();
  EXPECT_EQ(rig.pref(scoped(kSecondsKey, kToday, "__anonymous__")), "0");
  EXPECT_EQ(rig.pref(scoped(kAttemptedKey, kToday, "__anonymous__")), "0");
  EXPECT_EQ(rig.pref(kSecondsKey), "171") << "u1's 70 and the 101 seconds before u2 came back";
}

TEST_F(OnlineTimeTrackerTest, TheCountStopsAtTwoToTheThirtieth) {
  // The three values start at the cap, 4 below it and far above it. From 1073741820, 10 ticks
  // would give 1073741830, but the count stays at 1073741824. The last value does not fit in 32
  // bits, so toInt would fail and give 0 instead of the cap.
  for (const QString& stored : {QStringLiteral("1073741824"), QStringLiteral("1073741820"), QStringLiteral("99999999999")}) {
    SCOPED_TRACE(stored.toStdString());
    clock->set(morning());
    // The day is marked as tried so that no claim interrupts the session while the cap is tested.
    Rig rig(today(stored, QStringLiteral("1")));
    auto tracker = rig.start();
    rig.tick(10);
    EXPECT_EQ(tracker->liveSeconds(), 1073741824);
    // Going to Hidden makes the tracker write its count, so the stored value can be checked
    // against the cap as well.
    rig.lifecycle->set(AppLifecycleState::Hidden);
    EXPECT_EQ(rig.pref(kSecondsKey), "1073741824");
  }
}

TEST_F(OnlineTimeTrackerTest, AClaimThatOutlivesItsScopeMarksOnlyThatScopeAndRefreshesNothing) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> change;
    QString newDay;
    QString newUser;
  };
  const std::vector<Case> cases = {
      {"another user", [](Rig& rig) { rig.signIn(QStringLiteral("u2")); }, kToday, QStringLiteral("u2")},
      {"a new day",
       [](Rig& rig) { rig.clock().set(QDateTime(QDate(2026, 3, 11), QTime(2, 0), QTimeZone::utc())); },
       QStringLiteral("2026-03-11"), QStringLiteral("u1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    clock->set(morning());
    Rig rig;
    // Holds the claim open at second 60, so the scope can change while the answer is still
    // outstanding.
    rig.gold->gate = OneShot<bool>();
    auto tracker = rig.start();
    rig.tick(60);
    ASSERT_TRUE(tracker->claiming());
    c.change(rig);
    // The change takes effect on a tick: this one saves the old scope and loads the new one while
    // the claim is still waiting. The claim must therefore remember which scope it was made for.
    rig.tick();
    ASSERT_EQ(rig.pref(kDayKeyKey), c.newDay);
    ASSERT_EQ(rig.pref(kUserIdKey), c.newUser);
    rig.gold->gate->complete(true);
    ASSERT_TRUE(test::waitUntil([&] { return !tracker->claiming(); }));
    EXPECT_EQ(rig.pref(scoped(kAttemptedKey, kToday, "u1")), "1");
    EXPECT_EQ(rig.pref(kAttemptedKey), "0") << "the new scope is untried";
    EXPECT_EQ(rig.account->refreshes, 0);
    EXPECT_EQ(logged(kArrived), 0);
    // The new scope counts and claims on its own; its session began again
    // on the first tick after the claim ended.
    rig.gold->gate.reset();
    // One tick opens the session and 60 more fill the minute. The gate was removed first, so the
    // second claim does not wait.
    rig.tick(61);
    EXPECT_EQ(rig.gold->calls, 2);
  }
}

TEST_F(OnlineTimeTrackerTest, TheDayKeyIsShanghaisWhateverTheZoneOfTheMoment) {
  struct Case {
    QDateTime moment;
    QString dayKey;
  };
  const std::vector<Case> cases = {
      {QDateTime(QDate(2026, 3, 10), QTime(15, 59, 59), QTimeZone::utc()), QStringLiteral("2026-03-10")},
      {QDateTime(QDate(2026, 3, 10), QTime(16, 0), QTimeZone::utc()), QStringLiteral("2026-03-11")},
      // 20:00 on the 10th in New York is 09:00 on the 11th in Shanghai.
      {QDateTime(QDate(2026, 3, 10), QTime(20, 0), QTimeZone(-5 * 3600)), QStringLiteral("2026-03-11")},
      // 00:30 on the 11th in Tokyo is 23:30 on the 10th in Shanghai.
      {QDateTime(QDate(2026, 3, 11), QTime(0, 30), QTimeZone(9 * 3600)), QStringLiteral("2026-03-10")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment.toString(Qt::ISODate).toStdString());
    clock->set(c.moment);
    Rig rig;
    // start() alone settles the scope, so the day key is already written before a tick has fired.
    // The moments carry different UTC offsets, so taking the date straight from the moment would
    // give the wrong day in the last three cases.
    rig.start();
    EXPECT_EQ(rig.pref(kDayKeyKey), c.dayKey);
  }
}

TEST_F(OnlineTimeTrackerTest, ThreeRefusalsEndTheDaysTriesWhileLostConnectionsDoNot) {
  struct Case {
    Answer answer;
    int claims;          // claims made, 15 s apart
    QString attempted;   // the day's mark after them
    bool anotherClaim;   // one more follows 15 s later
  };
  const std::vector<Case> cases = {
      {Answer::Refused, 3, QStringLiteral("1"), false},
      {Answer::Unreachable, 5, QStringLiteral("0"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    clock->set(morning());
    Rig rig;
    rig.gold->answer = c.answer;
    rig.start();
    rig.tick(60);
    // Refusals come at seconds 60, 75 and 90, and the third sets the tried mark, so nothing
    // follows at 105. Lost connections come at 60, 75, 90, 105 and 120 without setting it, and a
    // sixth claim follows at 135.
    rig.tick(15 * (c.claims - 1));
    ASSERT_EQ(rig.gold->calls, c.claims);
    EXPECT_EQ(rig.pref(kAttemptedKey), c.attempted);
    rig.tick(15);
    EXPECT_EQ(rig.gold->calls, c.claims + (c.anotherClaim ? 1 : 0));
  }
}

TEST_F(OnlineTimeTrackerTest, OrdinaryTicksOnlyReadTheStoredCount) {
  Rig rig(today(QStringLiteral("12")));
  auto tracker = rig.start();
  // 12 + 30 = 42 stays below the minute, so no claim writes the count and the stored value can be
  // seen to remain at 12 until stop().
  rig.tick(30);
  EXPECT_EQ(rig.pref(kSecondsKey), "12");
  EXPECT_EQ(tracker->liveSeconds(), 42);
  tracker->stop();
  EXPECT_EQ(rig.pref(kSecondsKey), "42") << "a stop writes what was counted";
}

TEST_F(OnlineTimeTrackerTest, StartsOnceInTheAppsStateAndStopsListening) {
  for (const auto& c : kAppStates) {
    SCOPED_TRACE(int(c.state));
    lines.clear();
    clock->set(morning());
    Rig rig;
    rig.lifecycle->set(c.state);
    auto tracker = rig.start();
    // Rig::start() has already started the tracker. This second call must change nothing, which
    // the single start line in the log shows.
    tracker->start();
    EXPECT_EQ(logged(QStringLiteral("🪙 [DailyPunchTracker] 已启动")), 1);
    EXPECT_EQ(rig.ticker->running(), c.counts);
    rig.tick(10);
    EXPECT_EQ(tracker->liveSeconds(), c.counts ? 10 : 0);

    tracker->stop();
    tracker->stop();
    EXPECT_EQ(logged(QStringLiteral("🪙 [DailyPunchTracker] 已停止")), 1);
    EXPECT_FALSE(rig.ticker->running());
    // Moves the app to the opposite kind of state. The cases that began in Hidden or Paused are
    // the telling ones: a tracker still listening would start its ticker on Resumed.
    rig.lifecycle->set(c.counts ? AppLifecycleState::Hidden : AppLifecycleState::Resumed);
    EXPECT_FALSE(rig.ticker->running()) << "a stopped tracker ignores the app's state";
    EXPECT_EQ(rig.pref(kSecondsKey), c.counts ? "10" : "0");
  }
}

}  // namespace
}  // namespace pellbrook
