/*
 * Checks how daily practice JSON turns into records and back, and what the API calls send. Most
 * record tests are tables of small JSON texts given to a fromMap reader, where a missing or null
 * field takes a default and most values of the wrong kind throw JsonFieldError. Other tests write
 * records with toMap and read them again, once by way of the router's page arguments, and one
 * covers the text line of a feed item. The request test runs on a fixture, because it compares
 * what a scripted server recorded.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "core/json/json_fields.h"
#include "core/json/json_variant.h"
#include "data/areas/daily_practice/daily_practice_api_service.h"
#include "data/areas/daily_practice/daily_practice_records.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_pages.h"

namespace pellbrook {
namespace {

Json dailyJson(const char* text) { return Json::parse(text); }

// A dashboard with every field away from its default, in the order the
// records write them.
Json fullDashboard() {
  // toMap is compared with this map as a whole, so a key written by a record but absent here fails
  // the round trip. A new field needs a value other than its default, or a reader that skips it
  // goes unnoticed. That is why canReset is false under today, where the default is true, and true
  // under themeCard, where it is false.
  return dailyJson(R"({
    "today": {"dailyPracticeId": "d1", "subjectId": "s1", "subjectName": "软件设计师", "dayKey": "2026-12-16",
              "displayTitle": "今日一练", "level": "中级", "resetCount": 1, "attemptCount": 2, "isCompleted": true,
              "canReset": false, "canResume": true, "currentAttemptExamId": "e1", "questionIds": ["q1", "q2"],
              "sections": [{"key": "choice", "title": "选择题", "questionType": 0, "count": 2, "questionIds": ["q1", "q2"]}]},
    "streak": 4, "completedDays": 9,
    "recent7Days": [{"dayKey": "2026-12-15", "completed": true}],
    "recent30Days": [{"dayKey": "2026-12-01", "completed": true}, {"dayKey": "2026-12-02", "completed": false}],
    "badges": [{"key": "b3", "title": "连续3天", "category": "streak", "threshold": 3, "unlocked": true}],
    "heroStats": {"participantCount": 120, "todayCheckinCount": 33},
    "calendar": {"monthKey": "2026-12", "selectedDayKey": "2026-12-16",
                 "days": [{"dayKey": "2026-11-30", "inCurrentMonth": false, "hasPlan": true, "completed": true,
                           "isToday": false, "isFuture": false},
                          {"dayKey": "2026-12-17", "inCurrentMonth": true, "hasPlan": false, "completed": false,
                           "isToday": false, "isFuture": true}]},
    "themeCard": {"subjectId": "s1", "title": "主题", "subtitle": "副标题", "coverImageUrl": "https://x/c.png",
                  "dayKey": "2026-12-16", "status": "completed", "isToday": true, "hasPlan": true, "completed": true,
                  "allowOpen": true, "canReset": true, "canResume": true, "actionType": "view", "dailyPracticeId": "d1",
                  "currentAttemptExamId": "e1", "viewExamId": "e0", "questionIds": ["q1"],
                  "sections": [{"key": "essay", "title": "论文", "questionType": 2, "count": 1, "questionIds": ["q9"]}],
                  "buttonText": "查看结果", "streakText": "连续 4 天", "validTimeText": "全天", "deadlineText": "24:00",
                  "emptyState": {"title": "空", "message": "没有题"},
                  "resultSummary": {"examId": "e1", "durationSeconds": 300, "questionCount": 10,
                                    "objectiveAccuracy": 0.75, "objectiveRightCount": 6, "objectiveAnsweredCount": 8,
                                    "objectiveTotalCount": 8, "subjectiveCompletedCount": 1, "subjectiveTotalCount": 2}},
    "workspaceActions": {"wrongAnswersCount": 5, "favoritesCount": 7,
                         "moreItems": [{"key": "k", "title": "更多", "value": "3", "subtitle": "说明"}]},
    "feedPreview": {"activeTab": "friends", "hasMore": true, "tabs": [{"key": "all", "title": "全部"}],
                    "items": [{"feedItemId": "f1", "userId": "u2", "nickName": "小蓝", "avatarUrl": "https://x/a.png",
                               "relativeTimeText": "3分钟前", "streakCount": 2, "durationSeconds": 90,
                               "questionCount": 10, "objectiveAccuracy": 0.5, "dayKey": "2026-12-16", "liked": true,
                               "likeCount": 4}]}
  })");
}

// `base` with `value` put under `key`.
Json withKey(Json base, const char* key, Json value) {
  // Adds the key or replaces its value. The map is taken by copy, so a map shared by several cases
  // stays unchanged.
  base[key] = std::move(value);
  return base;
}

TEST(DailyPracticeModelsTest, DashboardFieldsTakeTheirDefaultsAndRefuseWrongKinds) {
  struct Case {
    const char* name;
    Json map;
    // Gets the record after a successful read and holds that case's expectations.
    std::function<void(const DailyPracticeDashboard&)> check;  // null: the read fails
  };
  // The smallest map that reads: today must be there and be a map, but may be empty. Most failing
  // cases add one bad value to it, so the error can be put down to that value.
  const Json minimal = dailyJson(R"({"today": {}})");
  // Number kinds are strict in one direction: the integer 1 is accepted as an accuracy of 1.0, but
  // 3.0 is refused in a whole-number field, as is 5000000000, which is above the int limit of
  // 2147483647. Nested parts differ too: a wrongly typed emptyState or resultSummary counts as
  // absent, while a wrongly typed heroStats throws.
  const std::vector<Case> cases = {
      {"an empty today reads with its defaults", minimal,
       [](const DailyPracticeDashboard& d) {
         EXPECT_EQ(d.today.displayTitle, "每日打卡");
         EXPECT_TRUE(d.today.canReset);
         // canReset and canResume have opposite defaults, so an empty today can be reset but not
         // resumed.
         EXPECT_FALSE(d.today.canResume);
         EXPECT_FALSE(d.themeCard.canReset) << "the card's reset is off unless said";
         EXPECT_EQ(d.feedPreview.activeTab, "all");
         EXPECT_FALSE(d.themeCard.emptyState.has_value());
         EXPECT_TRUE(d.calendar.days.isEmpty());
       }},
      {"null values take the defaults", dailyJson(R"({"today": {"displayTitle": null, "canReset": null}, "streak": null,
                                                  "calendar": null, "themeCard": {"emptyState": null}})"),
       [](const DailyPracticeDashboard& d) {
         // An explicit null gives the same result as a missing key, also for a flag whose default
         // is true.
         EXPECT_EQ(d.today.displayTitle, "每日打卡");
         EXPECT_TRUE(d.today.canReset);
         EXPECT_EQ(d.streak, 0);
       }},
      {"question ids as numbers read as their decimal texts",
       dailyJson(R"({"today": {"questionIds": [12, "q2", 3]}})"),
       [](const DailyPracticeDashboard& d) { EXPECT_EQ(d.today.questionIds, QStringList({"12", "q2", "3"})); }},
      {"a section without a type has -1", dailyJson(R"({"today": {"sections": [{"key": "a"}, {"questionType": 1}]}})"),
       [](const DailyPracticeDashboard& d) {
         ASSERT_EQ(d.today.sections.size(), 2);
         // Type 0 is a real value, used by the choice section of fullDashboard, so a missing type
         // needs a number outside that range.
         EXPECT_EQ(d.today.sections[0].questionType, -1);
         EXPECT_EQ(d.today.sections[1].questionType, 1);
       }},
      {"a calendar day is in the month unless said", dailyJson(R"({"today": {}, "calendar": {"days": [{"dayKey": "d"}]}})"),
       [](const DailyPracticeDashboard& d) {
         ASSERT_EQ(d.calendar.days.size(), 1);
         EXPECT_TRUE(d.calendar.days[0].inCurrentMonth);
       }},
      {"an empty state given as a text is none", withKey(minimal, "themeCard", dailyJson(R"({"emptyState": "无"})")),
       [](const DailyPracticeDashboard& d) { EXPECT_FALSE(d.themeCard.emptyState.has_value()); }},
      {"a result summary given as a list is none", withKey(minimal, "themeCard", dailyJson(R"({"resultSummary": [1]})")),
       [](const DailyPracticeDashboard& d) { EXPECT_FALSE(d.themeCard.resultSummary.has_value()); }},
      {"an accuracy given as the integer 1 reads 1.0",
       withKey(minimal, "themeCard", dailyJson(R"({"resultSummary": {"objectiveAccuracy": 1}})")),
       [](const DailyPracticeDashboard& d) { EXPECT_DOUBLE_EQ(d.themeCard.resultSummary->objectiveAccuracy, 1.0); }},
      {"no today", dailyJson(R"({"streak": 1})"), nullptr},
      {"today as a text", dailyJson(R"({"today": "d1"})"), nullptr},
      {"today as null", dailyJson(R"({"today": null})"), nullptr},
      {"not a map at all", dailyJson(R"([{"today": {}}])"), nullptr},
      {"an accuracy given as text", withKey(minimal, "themeCard", dailyJson(R"({"resultSummary": {"objectiveAccuracy": "0.5"}})")),
       nullptr},
      {"3.0 in a whole-number field", withKey(minimal, "streak", 3.0), nullptr},
      {"a number given as text", withKey(minimal, "completedDays", "3"), nullptr},
      {"a flag given as a number", withKey(minimal, "today", dailyJson(R"({"isCompleted": 1})")), nullptr},
      {"a list element that is no map", withKey(minimal, "recent7Days", dailyJson(R"(["2026-12-16"])")), nullptr},
      {"a list given as a map", withKey(minimal, "badges", dailyJson(R"({"key": "b"})")), nullptr},
      {"a badge threshold of 3.0", withKey(minimal, "badges", dailyJson(R"([{"threshold": 3.0}])")), nullptr},
      {"a nested record given as a text", withKey(minimal, "heroStats", "many"), nullptr},
      {"a count beyond an int", withKey(minimal, "streak", Json(5000000000LL)), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty std::function converts to false, so the nullptr cases go to the throwing branch and
    // are not called.
    if (!c.check) {
      EXPECT_THROW(DailyPracticeDashboard::fromMap(c.map), JsonFieldError);
      continue;
    }
    c.check(DailyPracticeDashboard::fromMap(c.map));
  }
}

TEST(DailyPracticeModelsTest, AFullyFilledDashboardWritesBackTheMapItWasReadFrom) {
  const Json map = fullDashboard();
  const DailyPracticeDashboard dashboard = DailyPracticeDashboard::fromMap(map);
  // On a mismatch the written map is printed, indented, to help find the field that differs.
  EXPECT_EQ(dashboard.toMap(), map) << dashboard.toMap().dump(1);
  // The other direction: equality of the maps doesn't show that a second read gives an equal
  // record.
  EXPECT_EQ(DailyPracticeDashboard::fromMap(dashboard.toMap()), dashboard);
  // Every nested record took its values, not its defaults.
  EXPECT_EQ(dashboard.themeCard.resultSummary->subjectiveTotalCount, 2);
  // value(0) gives a default item when the list is empty, so a lost item fails as 0 against 4
  // instead of reading out of range.
  EXPECT_EQ(dashboard.feedPreview.items.value(0).likeCount, 4);
  // A card without its optional parts writes them as null and reads none back.
  DailyPracticeDashboard bare = dashboard;
  // emptyState and resultSummary are the two optional parts of the card. Resetting them on a copy
  // leaves the other fields filled, so the comparison below still covers the whole dashboard.
  bare.themeCard.emptyState.reset();
  bare.themeCard.resultSummary.reset();
  EXPECT_TRUE(bare.toMap()["themeCard"]["emptyState"].is_null());
  EXPECT_EQ(DailyPracticeDashboard::fromMap(bare.toMap()), bare);
}

TEST(DailyPracticeModelsTest, FeedItemsReadCamelCaseFirstThenPascalCase) {
  const Json camel = fullDashboard()["feedPreview"]["items"][0];
  Json pascal = Json::object();
  for (const auto& [key, value] : camel.items()) {
    std::string upper = key;
    // Only the first letter changes, so feedItemId becomes FeedItemId and likeCount becomes
    // LikeCount.
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    pascal[upper] = value;
  }
  // Every case that reads must equal this one record, whichever spelling its values came from.
  const DailyPracticeFeedItem expected = DailyPracticeFeedItem::fromMap(camel);
  struct Case {
    const char* name;
    Json map;
    bool reads;
  };
  // The choice is made per field and before the type is checked: a camelCase value that isn't null
  // is taken, and otherwise the PascalCase one. With streakCount "2" and StreakCount 2 the text is
  // taken and the read fails; it doesn't go on to the other spelling.
  const std::vector<Case> cases = {
      {"PascalCase only", pascal, true},
      {"camelCase nulls fall back", [&] {
         Json both = pascal;
         // Each camelCase key is present but null beside a filled PascalCase key, so a reader that
         // merely asked whether the key exists would end up with defaults.
         for (const auto& [key, value] : camel.items()) both[key] = nullptr;
         return both;
       }(), true},
      {"camelCase wins over PascalCase", withKey(withKey(camel, "LikeCount", 99), "NickName", "别人"), true},
      {"a wrongly typed camelCase value fails although the PascalCase one would do",
       withKey(withKey(pascal, "streakCount", "2"), "StreakCount", 2), false},
      {"a wrongly typed PascalCase value fails when it is the one taken", withKey(pascal, "Liked", "true"), false},
      {"an accuracy as text fails", withKey(camel, "objectiveAccuracy", "0.5"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.reads) {
      EXPECT_THROW(DailyPracticeFeedItem::fromMap(c.map), JsonFieldError);
      continue;
    }
    EXPECT_EQ(DailyPracticeFeedItem::fromMap(c.map), expected);
  }
  // copyWith takes the like flag and an optional count. Without a count the 4 from the map stays.
  const DailyPracticeFeedItem liked = expected.copyWith(false);
  EXPECT_FALSE(liked.liked);
  EXPECT_EQ(liked.likeCount, expected.likeCount) << "a like count not given is kept";
  // An explicit 0 is a count and must not be treated as one that was left out.
  EXPECT_EQ(expected.copyWith(true, 0).likeCount, 0);
}

TEST(DailyPracticeModelsTest, FeedLeaderboardAndCompletionCheckWhatTheyDoNotKeep) {
  struct Case {
    const char* name;
    // Reads a map and may check the result; for failing cases the read itself has to throw.
    std::function<void()> read;
    bool reads;
  };
  // A currentUser of the wrong kind is dropped, while a wrongly typed text inside the leaderboard
  // or the completion fails the whole read. A null is accepted where a text is expected, as with
  // userId and examId in the cases that read.
  const std::vector<Case> cases = {
      {"a feed defaults to the tab all", [] { EXPECT_EQ(DailyPracticeFeed::fromMap(Json::object()).tab, "all"); }, true},
      {"a current user given as a number is none",
       [] { EXPECT_FALSE(DailyPracticeLeaderboard::fromMap(dailyJson(R"({"currentUser": 5})")).currentUser); }, true},
      {"a current user map is read",
       [] {
         const auto board = DailyPracticeLeaderboard::fromMap(
             dailyJson(R"({"range": "weekly", "currentUser": {"rank": 3, "userId": null, "nickName": "我"}})"));
         // The rank is read although userId is null, so an entry without an id still counts as a
         // current user.
         EXPECT_EQ(board.currentUser->rank, 3);
       },
       true},
      {"a range that is no text", [] { (void)DailyPracticeLeaderboard::fromMap(dailyJson(R"({"range": 7})")); }, false},
      {"an entry's user id that is no text",
       [] { (void)DailyPracticeLeaderboard::fromMap(dailyJson(R"({"items": [{"userId": 12}]})")); }, false},
      {"an entry's avatar that is no text",
       [] { (void)DailyPracticeLeaderboard::fromMap(dailyJson(R"({"items": [{"avatarUrl": false}]})")); }, false},
      {"a completion with 3.0 as its streak", [] { (void)DailyPracticeCompletion::fromMap(dailyJson(R"({"streak": 3.0})")); },
       false},
      {"a completion whose exam id is a number",
       [] { (void)DailyPracticeCompletion::fromMap(dailyJson(R"({"examId": 5})")); }, false},
      {"a completion reads its badges",
       [] {
         const auto c = DailyPracticeCompletion::fromMap(
             dailyJson(R"({"dailyPracticeId": "d1", "examId": null, "streak": 3, "objectiveAccuracy": 1,
                        "badges": [{"key": "b", "threshold": 3, "unlocked": true}]})"));
         EXPECT_EQ(c.streak, 3);
         // The map holds the integer 1, which a fraction field accepts, whereas the streak of 3.0
         // in the case above is refused.
         EXPECT_DOUBLE_EQ(c.objectiveAccuracy, 1.0);
         ASSERT_EQ(c.badges.size(), 1);
         EXPECT_EQ(c.badges[0].threshold, 3);
       },
       true},
      {"the new set of a reset reads as today",
       [] { EXPECT_EQ(DailyPracticeToday::fromMap(dailyJson(R"({"dailyPracticeId": "d2"})")).displayTitle, "每日打卡"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reads) {
      c.read();
    } else {
      // The cases expected to fail must throw exactly this kind of error; another exception type
      // fails the test as well.
      EXPECT_THROW(c.read(), JsonFieldError);
    }
  }
}

// The practice screen hands the completion to the result page as the route
// extra; its counts arrive as integers, so the strict reader takes them back.
TEST(DailyPracticeModelsTest, ACompletionPushedToTheResultPageReadsBackEqual) {
  DailyPracticeCompletion completion;
  completion.subjectId = QStringLiteral("s1");
  completion.completed = true;
  completion.firstCompletion = true;
  // A whole-numbered accuracy is the delicate one: if the trip turns 1.0 into the integer 1, the
  // reader has to accept it in a fraction field.
  completion.objectiveAccuracy = 1.0;
  // The seven counts from here on are all different, 1 to 7, so two fields swapped on the way
  // through toMap and fromMap would break the equality at the end.
  completion.objectiveRightCount = 3;
  completion.objectiveAnsweredCount = 4;
  completion.objectiveTotalCount = 5;
  completion.subjectiveCompletedCount = 1;
  completion.subjectiveTotalCount = 2;
  completion.streak = 6;
  completion.completedDays = 7;
  // The values go by position: key, title, category, threshold and unlocked.
  completion.badges = {DailyPracticeBadge{QStringLiteral("b"), QStringLiteral("连续3天"), QStringLiteral("streak"), 3, true}};

  AppRouter router(buildRouteTable());
  // The result travels as a map inside the route's arguments, not as the record itself, so the
  // page has to read it back.
  router.go(QStringLiteral("/daily_practice/result"),
            QVariantMap{{QStringLiteral("result"), completion.toMap()}, {QStringLiteral("subjectId"), QStringLiteral("s1")}});
  // Stops the test if the route led to another page, whose arguments would say nothing about this
  // one.
  ASSERT_EQ(router.visiblePage().page, QStringLiteral("DailyPracticeResultPage"));
  const QVariant result = router.visiblePage().arguments.value(QStringLiteral("result"));
  // The argument comes out as a QVariant and has to become Json again before fromMap can read it.
  // Fields left unset above must come back as their defaults for the two to be equal.
  EXPECT_EQ(DailyPracticeCompletion::fromMap(jsonFromVariant(result)), completion);
}

TEST(DailyPracticeModelsTest, TheFeedMetaLineJoinsTheTrimmedTextAndTheStreak) {
  struct Case {
    const char* meta;
    int streak;
    const char* line;
  };
  // The text is trimmed first, the streak part appears from 1 upwards, and the separator is there
  // only when both parts are. So "  3分钟前 " with 5 gives both parts joined, blanks with 1 give the
  // streak alone, "昨天" with -3 gives the text alone, and blanks with 0 give an empty line.
  const Case cases[] = {
      {"  3分钟前 ", 5, "3分钟前 · 连续打卡 5 天"},
      {"", 2, "连续打卡 2 天"},
      {"   ", 1, "连续打卡 1 天"},
      {" 昨天 ", 0, "昨天"},
      {"昨天", -3, "昨天"},
      {"  ", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    EXPECT_EQ(formatDailyPracticeFeedMeta(QString::fromUtf8(c.meta), c.streak), QString::fromUtf8(c.line));
  }
}

// Adds nothing to the base fixture; it gives the request test a server and a client, which the
// plain record tests do without.
class DailyPracticeRequestsTest : public test::ApiTestFixture {};

// What each call sends: its path, query or body, and the fixed zone.
TEST_F(DailyPracticeRequestsTest, EachCallSendsItsQueryOrBody) {
  DailyPracticeApiService api(*client);
  using Query = QList<QPair<QString, QString>>;
  struct Case {
    const char* name;
    // Wrapped in a function because a task starts when it is created: the request must not go out
    // before the loop has set up the server's answer.
    std::function<QCoro::Task<ApiResponse>()> call;
    QString path;
    Query query;
    // Null marks a call without a body, and the loop also uses that to choose GET over POST.
    Json body;
  };
  const QString s1 = QStringLiteral("s1");
  // The query is a list of pairs, so order counts as well as content. An empty day is left out of
  // the dashboard query but sent as an empty dayKey by the feed. The page size of 20 and the zone
  // are added by the service, not by the caller, and the leaderboard and like calls send no zone.
  const std::vector<Case> cases = {
      {"dashboard of a day", [&] { return api.dashboard(s1, QStringLiteral("2026-12-16")); },
       QStringLiteral("/v1/daily-practice/dashboard"),
       Query{{"subjectId", "s1"}, {"timeZone", "Asia/Shanghai"}, {"dayKey", "2026-12-16"}}, nullptr},
      {"dashboard without a day", [&] { return api.dashboard(s1, QString()); },
       QStringLiteral("/v1/daily-practice/dashboard"), Query{{"subjectId", "s1"}, {"timeZone", "Asia/Shanghai"}},
       nullptr},
      {"feed with an empty day", [&] { return api.feed(s1, QStringLiteral("all"), QString(), 2); },
       QStringLiteral("/v1/daily-practice/feed"),
       Query{{"subjectId", "s1"}, {"tab", "all"}, {"dayKey", ""}, {"page", "2"}, {"pageSize", "20"},
             {"timeZone", "Asia/Shanghai"}},
       nullptr},
      {"leaderboard", [&] { return api.leaderboard(s1, QStringLiteral("monthly")); },
       QStringLiteral("/v1/daily-practice/leaderboard"), Query{{"subjectId", "s1"}, {"range", "monthly"}}, nullptr},
      {"like", [&] { return api.likeFeed(QStringLiteral("f1")); }, QStringLiteral("/v1/daily-practice/feed/like"),
       Query{}, Json{{"feedItemId", "f1"}}},
      {"reset", [&] { return api.reset(s1, QStringLiteral("d1")); }, QStringLiteral("/v1/daily-practice/reset"),
       Query{}, Json{{"subjectId", "s1"}, {"dailyPracticeId", "d1"}, {"timeZone", "Asia/Shanghai"}}},
      {"complete", [&] { return api.complete(QStringLiteral("d1"), QStringLiteral("e1")); },
       QStringLiteral("/v1/daily-practice/complete"), Query{},
       Json{{"dailyPracticeId", "d1"}, {"examId", "e1"}, {"timeZone", "Asia/Shanghai"}}},
  };
  // The second argument marks the session as a guest's. One session serves all the cases.
  storeTokens(server->issueTokens(), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered for one method and path, so a call that used the other method would not get this
    // answer. The empty object is enough, as the reply's content isn't looked at.
    server->on(c.body.is_null() ? "GET" : "POST", c.path, [](const test::RecordedRequest&) {
      return test::ScriptedReply::ok(Json::object());
    });
    // Two cases share the dashboard path, so without this the second would also find the first
    // one's request and the count of one would fail.
    server->clearRequests();
    (void)test::waitFor(c.call());
    const auto sent = server->requests(c.path);
    // Must hold before the first element is read.
    ASSERT_EQ(sent.size(), 1);
    // Decoded on the server's side, so it makes no difference whether the slash in Asia/Shanghai
    // was sent percent-encoded.
    EXPECT_EQ(sent[0].query.queryItems(QUrl::FullyDecoded), c.query);
    // For the GET cases this also checks that no body was sent, since both sides must then be
    // null.
    EXPECT_EQ(sent[0].body, c.body);
  }
}

}  // namespace
}  // namespace pellbrook
