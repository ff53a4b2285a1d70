/*
 * Drives the one shared AnalyticsService and checks what reaches a recording sink: event names,
 * their order and their parameters. An AnalyticsScope, created first in a test or held by the
 * fixture, sets whether collection is on and supplies the sink and a clock moved by hand. Calls
 * are waited for one by one, because focus, blur and unmount all act on the same current tab
 * session, and its length comes from that clock. The sanitising and common context tests call
 * static functions and need no scope.
 */
#include "services/analytics_service.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "support/recording_analytics_sink.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

AnalyticsService& analytics() { return AnalyticsService::instance(); }

// Matches what buildCommonContext gives for subject s1 and user u1, which a test below checks. The
// event tests add it with + after an event's own keys.
const AnalyticsParams kContext{{"user_id", "u1"}, {"subject_id", "s1"}, {"subject_name", "中级 软件设计师"}};

// With collection off the current tab still moves from practice to user, to none, to help and to
// none again, while the sink stays empty.
TEST(AnalyticsServiceOff, NothingEverLeavesTheAppButTheTabBookkeepingRuns) {
  test::AnalyticsScope scope(/*collect=*/false);
  EXPECT_FALSE(analytics().disabled()) << "off only from the first initialisation";
  // No initialize() call comes first: tracking an event initialises the service by itself, and
  // only then does disabled() turn true.
  test::waitFor(analytics().trackEvent("legacy_auth_migration", {{"outcome", "token_refresh_failed"}}));
  EXPECT_TRUE(analytics().disabled());
  test::waitFor(analytics().signIn("u1", "APP"));
  test::waitFor(analytics().signOff());
  test::waitFor(analytics().trackHomePageView(kContext));
  test::waitFor(analytics().trackAuthAction("register", "success"));
  test::waitFor(analytics().trackHomeActionClick("daily", "每日一练", kContext));
  test::waitFor(analytics().trackBottomTabPress("练题", kContext));
  test::waitFor(analytics().trackBottomTabFocus("练题", kContext));
  EXPECT_EQ(analytics().currentTabKey(), QStringLiteral("practice"));
  // Five seconds on a tab would be worth a stay event if collection were on, so the empty sink at
  // the end covers that event too.
  scope.clock->advanceSeconds(5);
  test::waitFor(analytics().trackBottomTabFocus("我", kContext));
  EXPECT_EQ(analytics().currentTabKey(), QStringLiteral("user"));
  test::waitFor(analytics().trackBottomTabBlur("我"));
  EXPECT_EQ(analytics().currentTabKey(), std::nullopt);
  // Opens a session again after the blur, so that the unmount has one to clear.
  test::waitFor(analytics().trackBottomTabFocus("互助", kContext));
  test::waitFor(analytics().trackBottomTabUnmount());
  EXPECT_EQ(analytics().currentTabKey(), std::nullopt);
  EXPECT_TRUE(scope.sink->empty());
}

// An id of spaces counts as blank and returns before initialisation. The explicit initialize()
// afterwards shows that this scope does turn the service off once it is reached.
TEST(AnalyticsServiceOff, SignInWithABlankUserIdDoesNotEvenInitialise) {
  test::AnalyticsScope scope(/*collect=*/false);
  test::waitFor(analytics().signIn("   ", "APP"));
  EXPECT_FALSE(analytics().initialized());
  test::waitFor(analytics().initialize());
  EXPECT_TRUE(analytics().disabled());
}

// The blank sign-in comes first and must leave no trace, so the recorded ids are just "42".
TEST(AnalyticsServiceOn, ProfileCallsPassTheUserIdOnly) {
  test::AnalyticsScope scope(/*collect=*/true);
  test::waitFor(analytics().signIn(" ", "APP"));
  test::waitFor(analytics().signIn("42", "APP"));
  test::waitFor(analytics().signOff());
  EXPECT_FALSE(analytics().disabled());
  EXPECT_EQ(scope.sink->signIns, QStringList{"42"});
  EXPECT_EQ(scope.sink->signOffs, 1);
}

// Ten entries go in and eight come out: the invalid QVariant and the one holding nullptr are
// dropped, and the rest keep their order. Booleans, dates and lists become text, while numbers and
// text stay as they are.
TEST(AnalyticsServiceOn, SanitisingKeepsOrderDropsNullsAndWordsOtherValues) {
  // 89 milliseconds show the padding to three digits: the text must end in .089.
  const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
  const AnalyticsParams raw{{"text", "题"},
                            {"none", QVariant()},
                            {"null_pointer", QVariant::fromValue(nullptr)},
                            {"int", 3},
                            {"real", 2.5},
                            {"yes", true},
                            {"no", false},
                            {"at", at},
                            {"list", QStringList{"a", "b"}},
                            {"empty", QString()}};
  const AnalyticsParams clean = AnalyticsService::sanitizeParams(raw);

  QStringList keys;
  for (const auto& entry : clean.entries()) keys << entry.first;
  EXPECT_EQ(keys, (QStringList{"text", "int", "real", "yes", "no", "at", "list", "empty"}));
  // Checks the type because QVariant compares numbers of different types by value, so an int
  // turned into a double would still equal 3.
  EXPECT_EQ(clean.find("int")->typeId(), QMetaType::Int) << "numbers pass unchanged";
  EXPECT_EQ(clean.find("real")->toDouble(), 2.5);
  EXPECT_EQ(*clean.find("yes"), QVariant(QStringLiteral("true")));
  EXPECT_EQ(*clean.find("no"), QVariant(QStringLiteral("false")));
  EXPECT_EQ(*clean.find("at"), QVariant(QStringLiteral("2026-03-04T05:06:07.089")));
  EXPECT_EQ(*clean.find("list"), QVariant(QStringLiteral("[\"a\",\"b\"]")));
  EXPECT_EQ(*clean.find("empty"), QVariant(QString())) << "an empty text is a value, not a null";
}

// An event's own keys come first and the caller's are laid over them. Here "result" starts as
// "success" and ends as "late", still one entry, and "channel" is added.
TEST(AnalyticsServiceOn, EventsCarryTheirOwnKeysThenTheCallersWithLaterOnesWinning) {
  test::AnalyticsScope scope(/*collect=*/true);
  test::waitFor(analytics().trackAuthAction("register", "success", {{"result", "late"}, {"channel", "sms"}}));
  test::waitFor(analytics().trackHomeActionClick("daily", "每日一练", kContext));
  test::waitFor(analytics().trackHomePageView(kContext));
  test::waitFor(analytics().trackEvent("legacy_auth_migration", {{"outcome", "x"}, {"skipped", QVariant()}}));

  ASSERT_EQ(scope.sink->eventNames(),
            (QStringList{"auth_action", "home_action_click", "home_page_view", "legacy_auth_migration"}));
  EXPECT_EQ(scope.sink->events[0].params,
            (AnalyticsParams{{"action", "register"}, {"result", "late"}, {"channel", "sms"}}));
  EXPECT_EQ(scope.sink->events[1].params, AnalyticsParams({{"action_key", "daily"}, {"action_title", "每日一练"}}) +
                                              kContext);
  // A home page view has no keys of its own, so its parameters are the context alone.
  EXPECT_EQ(scope.sink->events[2].params, kContext);
  EXPECT_EQ(scope.sink->events[3].params, (AnalyticsParams{{"outcome", "x"}})) << "sanitised before sending";
}

// An empty user id leaves out user_id, and no subject leaves out both subject keys; neither is
// sent as an empty value. The subject's third field, 1, does not appear in the context.
TEST(AnalyticsServiceOn, CommonContextHasOnlyWhatIsKnown) {
  const Subject subject{"s1", "中级 软件设计师", 1};
  EXPECT_EQ(AnalyticsService::buildCommonContext(subject, "u1"), kContext);
  EXPECT_EQ(AnalyticsService::buildCommonContext(subject, ""),
            (AnalyticsParams{{"subject_id", "s1"}, {"subject_name", "中级 软件设计师"}}));
  EXPECT_TRUE(AnalyticsService::buildCommonContext(std::nullopt, "").isEmpty());
}

// GoogleTest builds a new fixture object for each test, so the scope, with its sink and clock, is
// new each time as well.
class BottomTabSessionTest : public ::testing::Test {
 protected:
  test::AnalyticsScope scope{/*collect=*/true};
  const std::vector<test::RecordingAnalyticsSink::Event>& events() { return scope.sink->events; }
};

// 2700 ms are reported as 2 seconds: the part second is cut off, not rounded up to 3.
TEST_F(BottomTabSessionTest, SwitchingTabsEndsTheSessionWithItsWholeSeconds) {
  test::waitFor(analytics().trackBottomTabFocus("练题", kContext));
  scope.clock->advanceMs(2700);
  // Focusing the tab that is already current sends nothing and keeps the start time. A restart
  // here would bring the stay down to the one-second minimum instead of 2.
  test::waitFor(analytics().trackBottomTabFocus("练题", kContext));
  // Focusing another tab ends the open session first, so the stay for practice is sent before the
  // view of the new tab.
  test::waitFor(analytics().trackBottomTabFocus("需求墙", {{"subject_id", "s2"}}));

  ASSERT_EQ(scope.sink->eventNames(), (QStringList{"bottom_tab_view", "bottom_tab_stay", "bottom_tab_view"}));
  const AnalyticsParams practice = AnalyticsParams({{"tab_key", "practice"}, {"tab_title", "练题"}}) + kContext;
  EXPECT_EQ(events()[0].params, practice);
  // The stay repeats the keys and context its session was opened with (s1), not those of the focus
  // that ended it (s2).
  EXPECT_EQ(events()[1].params,
            practice + AnalyticsParams({{"duration_seconds", 2}, {"leave_reason", "switch"}}));
  EXPECT_EQ(events()[2].params,
            (AnalyticsParams{{"tab_key", "feature_request"}, {"tab_title", "需求墙"}, {"subject_id", "s2"}}));
  EXPECT_EQ(analytics().currentTabKey(), QStringLiteral("feature_request"));
}

// 300 ms make zero whole seconds, which is raised to 1.
TEST_F(BottomTabSessionTest, ASessionLastsAtLeastOneSecond) {
  test::waitFor(analytics().trackBottomTabFocus("我", {}));
  scope.clock->advanceMs(300);
  test::waitFor(analytics().trackBottomTabBlur("我"));
  ASSERT_EQ(scope.sink->eventNames(), (QStringList{"bottom_tab_view", "bottom_tab_stay"}));
  EXPECT_EQ(*events()[1].params.find("duration_seconds"), QVariant(1));
  EXPECT_EQ(*events()[1].params.find("leave_reason"), QVariant(QStringLiteral("blur")));
}

TEST_F(BottomTabSessionTest, OtherTitlesAndOtherTabsBlurLeaveTheSessionAlone) {
  test::waitFor(analytics().trackBottomTabFocus("互助", {}));
  // These titles belong to no tracked tab, so focus, press and blur are all ignored, and even the
  // press sends no click event.
  for (const char* title : {"资料下载", "视频", "一文学完"}) {
    test::waitFor(analytics().trackBottomTabFocus(title, {}));
    test::waitFor(analytics().trackBottomTabPress(title, {}));
    test::waitFor(analytics().trackBottomTabBlur(title));
  }
  // A tracked tab, but not the current one: its blur must not end the session of 互助.
  test::waitFor(analytics().trackBottomTabBlur("练题"));
  EXPECT_EQ(scope.sink->eventNames(), QStringList{"bottom_tab_view"});
  EXPECT_EQ(analytics().currentTabKey(), QStringLiteral("help"));

  scope.clock->advanceSeconds(61);
  // Unmount names no tab and ends whichever session is open, here after 61 seconds.
  test::waitFor(analytics().trackBottomTabUnmount());
  ASSERT_EQ(scope.sink->eventNames(), (QStringList{"bottom_tab_view", "bottom_tab_stay"}));
  EXPECT_EQ(events()[1].params, (AnalyticsParams{{"tab_key", "help"},
                                                 {"tab_title", "互助"},
                                                 {"duration_seconds", 61},
                                                 {"leave_reason", "unmount"}}));
  test::waitFor(analytics().trackBottomTabUnmount());
  EXPECT_EQ(events().size(), 2u) << "no session, nothing to end";
}

// A press maps the title to its key as a focus does (秘籍 to cheats), but sends only the click.
TEST_F(BottomTabSessionTest, APressIsReportedWithTheTabAndContext) {
  test::waitFor(analytics().trackBottomTabPress("秘籍", kContext));
  ASSERT_EQ(scope.sink->eventNames(), QStringList{"bottom_tab_click"});
  EXPECT_EQ(events()[0].params, AnalyticsParams({{"tab_key", "cheats"}, {"tab_title", "秘籍"}}) + kContext);
  EXPECT_EQ(analytics().currentTabKey(), std::nullopt) << "a press alone starts no session";
}

}  // namespace
