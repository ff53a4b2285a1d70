/*
 * Tests the daily practice page model together with its controller, the router and the stored
 * likes. Requests go from the model through the container's providers to a scripted server, whose
 * handlers put their replies together from the fixture's fields as each request arrives. What a
 * page learns outlives it in the controller, in process-wide caches and in the preferences, so
 * tests that open several pages clear such state between them. A like is followed through the feed
 * on the page, the controller's snapshot and the stored ids, since a refusal has to undo it in all
 * three.
 */
#include "ui/pages/daily_practice/daily_practice_page_model.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

#include "core/async/clock.h"
#include "support/api_service.h"
#include "data/areas/daily_practice/daily_practice_controller.h"
#include "data/storage/subject_providers.h"
#include "data/storage/storage_service.h"
#include "support/api_test_fixture.h"
#include "support/qt_printers.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kDailyDashboard = QStringLiteral("/v1/daily-practice/dashboard");
const QString kDailyFeed = QStringLiteral("/v1/daily-practice/feed");
const QString kDailyLike = QStringLiteral("/v1/daily-practice/feed/like");
const QString kDailyUnlike = QStringLiteral("/v1/daily-practice/feed/unlike");
const QString kDailyReset = QStringLiteral("/v1/daily-practice/reset");

Json dailyFeedItem(const std::string& id, int likes, bool liked = false) {
  return Json{{"feedItemId", id}, {"nickName", "学员" + id}, {"likeCount", likes}, {"liked", liked}};
}

// A server's daily area, scripted per test: the dashboard of the day, the
// feed pages by tab, the like and the reset.
class DailyPracticePageFixture : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    // The scripted day is today in Shanghai: the workspace asks for today by name.
    clock->set(QDateTime(QDate(2026, 3, 5), QTime(4, 0), QTimeZone::utc()));
    // These caches belong to the process and would carry a day over from one test to the next, so
    // they are cleared here and again in TearDown().
    DailyPracticeController::resetProcessCachesForTesting();
    storeTokens(server->issueTokens(), /*guest=*/false);
    server->on("GET", kDailyDashboard, [this](const RecordedRequest& r) {
      // A copy, so that the day put in for one request does not stay in the scripted dashboard.
      Json data = dashboard;
      const QString day = r.query.queryItemValue(QStringLiteral("dayKey"));
      if (!day.isEmpty()) data["calendar"]["selectedDayKey"] = toStd(day);
      // A request without a day means today. For any day other than 2026-03-05 the card is marked
      // as not being today's.
      data["themeCard"]["isToday"] = day.isEmpty() || day == QLatin1String("2026-03-05");
      // A reply set by the test replaces the whole dashboard, for instance with a refusal.
      return dashboardReply ? *dashboardReply : ScriptedReply::ok(data);
    });
    server->on("GET", kDailyFeed, [this](const RecordedRequest& r) {
      const std::string tab = toStd(r.query.queryItemValue(QStringLiteral("tab")));
      const int page = r.query.queryItemValue(QStringLiteral("page")).toInt();
      // A page that is not scripted answers with an empty list, not with an error.
      const auto found = feedPages.find({tab, page});
      Json items = found != feedPages.end() ? found->second : Json::array();
      // Follows from the scripted pages: "all" page 1 has more because page 2 exists, while page 2
      // is the last.
      const bool more = feedPages.count({tab, page + 1}) > 0;
      // The lookup adds a delay of 0 for a tab that has none.
      return ScriptedReply::ok(Json{{"tab", tab}, {"hasMore", more}, {"items", items}}).delayed(feedDelays[tab]);
    });
    server->on("POST", kDailyLike, [this](const RecordedRequest&) { return likeReply.delayed(likeDelayMs); });
    server->on("POST", kDailyUnlike, [this](const RecordedRequest&) { return unlikeReply.delayed(likeDelayMs); });
    // Hands out q7 and q8, where the dashboard has q1 and q2, so a test can tell which set the
    // practice page was opened with.
    server->on("POST", kDailyReset, [this](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"dailyPracticeId", "daily-today"},
                                    {"subjectId", "s1"},
                                    {"dayKey", "2026-03-05"},
                                    {"displayTitle", "今日打卡"},
                                    {"resetCount", 1},
                                    {"questionIds", Json::array({"q7", "q8"})}});
    });
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        dailyPracticeApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); }),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
        }),
        allSubjectsProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::vector<Subject>> {
          // Subjects the app knows besides the current one. A day of s2 can therefore be opened,
          // while an id missing from this list cannot.
          co_return std::vector<Subject>{Subject{"s1", "中级 软件设计师", 1}, Subject{"s2", "高级 信息系统项目管理师", 2}};
        }),
        fixedUserDataOwner(QStringLiteral("u1"))});
  }

  void TearDown() override {
    // The page uses the router and the container, so it is released before they are disposed of.
    page.reset();
    router.dispose();
    container->dispose();
    DailyPracticeController::resetProcessCachesForTesting();
    ApiTestFixture::TearDown();
  }

  // The workspace over /daily_practice, its dashboard shown and its first feed load done.
  DailyPracticePageModel& open(QString subjectId = {}, QString dayKey = {}) {
    // The route is pushed under the model, so that a practice page opened later has this page to
    // return to.
    router.push(QStringLiteral("/daily_practice"));
    page = std::make_unique<DailyPracticePageModel>(container, &router, subjectId, dayKey);
    // Connected before the event loop runs, so messages of the first load are collected as well.
    QObject::connect(page.get(), &PageModel::message, [this](const QString& text) { messages << text; });
    EXPECT_TRUE(test::waitUntil([&] { return page->status() != QLatin1String("loading"); }));
    // A dashboard shown is taken in after the transition: its first page is asked again.
    const bool shown = page->status() == QLatin1String("ready");
    EXPECT_TRUE(test::waitUntil([&] {
      return page->likedIdsLoaded() && !page->feedLoading() && (!shown || server->requestCount(kDailyFeed) > 0);
    }));
    return *page;
  }

  // Nothing of the daily area known in memory or stored (the tokens stay);
  // the next page gets a controller of its own.
  void forgetDailyState() {
    // The controller in the container, the process caches and the stored entries all have to go:
    // any one left could supply the old day to the next page. Only the controller of s1 is
    // dropped.
    container->invalidate(dailyPracticeControllerProvider(QStringLiteral("s1")));
    DailyPracticeController::resetProcessCachesForTesting();
    for (const QString& key : prefs->keys()) {
      if (key.startsWith(QLatin1String("daily_practice_"))) prefs->remove(key);
    }
  }

  std::shared_ptr<DailyPracticeController> controller() {
    // Reads the controller of s1 from the same container the page uses, so its state is the one
    // the page works with.
    return container->read(dailyPracticeControllerProvider(QStringLiteral("s1")));
  }
  QStringList shownIds() const {
    QStringList ids;
    for (const auto& item : page->feedEntries()) ids << item.feedItemId;
    return ids;
  }
  // The entry as the page shows it now, as a copy; call again to see a change. Empty if the feed
  // does not hold the id.
  std::optional<DailyPracticeFeedItem> shown(const QString& id) const {
    for (const auto& item : page->feedEntries()) {
      if (item.feedItemId == id) return item;
    }
    return std::nullopt;
  }
  // The same entry as the controller keeps it in the dashboard's preview. Comparing it with
  // shown() tells whether a like reached both places.
  std::optional<DailyPracticeFeedItem> inSnapshot(const QString& id) {
    const auto& value = controller()->state();
    if (!value.hasData()) return std::nullopt;
    for (const auto& item : value.valueOrNull()->feedPreview.items) {
      if (item.feedItemId == id) return item;
    }
    return std::nullopt;
  }
  // Likes are stored per subject and owner. The default owner is the user u1 fixed in SetUp(),
  // under the prefix "user-".
  QSet<QString> storedLikes(const QString& owner = QStringLiteral("user-u1")) {
    return test::waitFor(StorageService::loadDailyPracticeLikedFeedIds(QStringLiteral("s1"), owner));
  }
  // Changes the scripted dashboard only, so it has to be called before the page loads the day.
  void setCard(const char* actionType, bool allowOpen = true) {
    dashboard["themeCard"]["actionType"] = actionType;
    dashboard["themeCard"]["allowOpen"] = allowOpen;
  }
  bool practiceShown() const { return router.visiblePage().page == QLatin1String("PracticePage"); }

  // The dashboard of 2026-03-05. Its preview holds the same three entries as page 1 of the "all"
  // feed, so the refresh after opening changes nothing on the page.
  Json dashboard = Json{
      {"today", Json{{"dailyPracticeId", "daily-today"},
                     {"subjectId", "s1"},
                     {"dayKey", "2026-03-05"},
                     {"displayTitle", "今日打卡"},
                     {"questionIds", Json::array({"q1", "q2"})}}},
      {"heroStats", Json{{"participantCount", 120}, {"todayCheckinCount", 18}}},
      {"calendar", Json{{"monthKey", "2026-03"}, {"selectedDayKey", "2026-03-05"}}},
      {"themeCard", Json{{"subjectId", "s1"},
                         {"title", "今日打卡"},
                         {"dayKey", "2026-03-05"},
                         {"allowOpen", true},
                         {"actionType", "start"},
                         {"buttonText", "开始打卡"},
                         {"streakText", "已坚持打卡3天"}}},
      {"feedPreview", Json{{"activeTab", "all"},
                           {"hasMore", true},
                           {"items", Json::array({dailyFeedItem("f1", 1), dailyFeedItem("f2", 4),
                                                  dailyFeedItem("f3", 0)})}}}};
  // Empty in the normal case, where the handler answers from `dashboard`.
  std::optional<ScriptedReply> dashboardReply;
  // Page 2 of "all" starts with f3, which page 1 already has, to show that repeated entries are
  // dropped.
  std::map<std::pair<std::string, int>, Json> feedPages{
      {{"all", 1}, Json::array({dailyFeedItem("f1", 1), dailyFeedItem("f2", 4), dailyFeedItem("f3", 0)})},
      {{"all", 2}, Json::array({dailyFeedItem("f3", 0), dailyFeedItem("f4", 2)})},
      {{"mine", 1}, Json::array({dailyFeedItem("m1", 0)})}};
  std::map<std::string, int> feedDelays;
  // The two counts differ from each other and from the preview's, so a test can see when the
  // server's number has replaced the one worked out locally.
  ScriptedReply likeReply = ScriptedReply::ok(Json{{"likeCount", 9}});
  ScriptedReply unlikeReply = ScriptedReply::ok(Json{{"likeCount", 8}});
  int likeDelayMs = 0;
  QStringList messages;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable(), QStringLiteral("/home")};
  std::unique_ptr<DailyPracticePageModel> page;
};

using DailyPracticePageTest = DailyPracticePageFixture;
using DailyPracticeFeedTest = DailyPracticePageFixture;

TEST_F(DailyPracticePageTest, TheDayShowsItsHeaderCardAndCalendar) {
  dashboard["calendar"]["days"] = Json::array();
  for (int d = 1; d <= 14; ++d) {
    // Pads the day to two digits, so 3 becomes 2026-03-03. The 3rd is completed, and from the 6th
    // on the days lie in the future.
    dashboard["calendar"]["days"].push_back(Json{{"dayKey", toStd(QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0')))},
                                                 {"completed", d == 3},
                                                 {"isFuture", d > 5}});
  }
  auto& model = open();
  // These texts are made from the scripted numbers: the day key gives [03.05], and the streak is
  // taken out of the card's sentence "已坚持打卡3天".
  EXPECT_EQ(model.header().value("badge"), "[03.05]");
  EXPECT_EQ(model.header().value("participants"), "120人");
  EXPECT_EQ(model.header().value("participantsLabel"), "累计参与");
  EXPECT_EQ(model.header().value("dayCountLabel"), "今日打卡");
  EXPECT_EQ(model.header().value("streak"), "3天");
  EXPECT_EQ(model.card().value("questionCount"), "0");
  EXPECT_EQ(model.card().value("accuracy"), "0%");
  EXPECT_TRUE(model.actionEnabled());

  // Collapsed: the week row of the 5th, the first.
  QVariantList days = model.calendarDays();
  // Index 4 is the 5th, which carries the dot, and index 2 the completed 3rd. Index 6 is the 7th,
  // in the future and so not tappable.
  ASSERT_EQ(days.size(), 7);
  EXPECT_EQ(days[4].toMap().value("dot"), true);
  EXPECT_EQ(days[2].toMap().value("completed"), true);
  EXPECT_EQ(days[6].toMap().value("tappable"), false);
  model.toggleCalendar();
  EXPECT_EQ(model.calendarDays().size(), 14);

  // A future day is not asked for; a past one is.
  server->clearRequests();
  // Both days are chosen without a wait between them. The 9th is marked as a future day, so the
  // single request below must be the one for the 2nd.
  model.selectDay(QStringLiteral("2026-03-09"));
  model.selectDay(QStringLiteral("2026-03-02"));
  ASSERT_TRUE(test::waitUntil([&] { return model.header().value("badge") == "[03.02]"; }));
  const auto asked = server->requests(kDailyDashboard);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].query.queryItemValue("dayKey"), "2026-03-02");
  EXPECT_EQ(model.header().value("dayCountLabel"), "当日打卡") << "a past day's count is not today's";
}

TEST_F(DailyPracticePageTest, TheQueryDayIsLoadedOnceTrimmed) {
  open(QStringLiteral(" s1 "), QStringLiteral(" 2026-03-01 "));
  ASSERT_TRUE(test::waitUntil([&] { return page->header().value("badge") == "[03.01]"; }));
  QStringList days;
  for (const auto& r : server->requests(kDailyDashboard)) days << r.query.queryItemValue("dayKey");
  // Counts this day alone, so other dashboard requests would not matter. Finding it without its
  // spaces also shows that the subject and day were trimmed.
  EXPECT_EQ(days.count("2026-03-01"), 1) << days.join(',').toStdString();
}

// A day of another subject (a message about a check-in there) opens as that
// subject's, named in the title, and the app's subject stays; 开始打卡 there
// starts that subject's set, the current subject still unchanged. A subject
// that does not exist leaves the current one shown.
TEST_F(DailyPracticePageTest, AnotherSubjectsDayOpensWithoutSwitchingTheCurrentSubject) {
  struct Case {
    const char* subject;
    const char* shown;
    QStringList messages;
    QString title;
  };
  // s2 is among the known subjects and opens with a message and its name in the title. "gone" is
  // not, so the page falls back to s1 and says nothing.
  const Case cases[] = {
      {"s2", "s2", {QStringLiteral("正在查看「高级 信息系统项目管理师」的每日打卡，当前科目未切换")},
       QStringLiteral("「高级 信息系统项目管理师」每日打卡")},
      {"gone", "s1", {}, QStringLiteral("每日打卡")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    // Keeps a day cached by the case before from being shown instead of loaded.
    DailyPracticeController::resetProcessCachesForTesting();
    server->clearRequests();
    messages.clear();
    // The set of the day has to belong to the subject the page shows, because the practice page is
    // opened with it.
    dashboard["today"]["subjectId"] = c.shown;
    open(QString::fromLatin1(c.subject), QStringLiteral("2026-03-01"));
    ASSERT_TRUE(test::waitUntil([&] { return page->header().value("badge") == "[03.01]"; }));
    EXPECT_EQ(container->read(currentSubjectProvider)->subject()->id, QStringLiteral("s1"));
    // Checks all dashboard requests of the case, so not even a first load may ask for the wrong
    // subject.
    for (const auto& asked : server->requests(kDailyDashboard)) {
      EXPECT_EQ(asked.query.queryItemValue("subjectId"), QString::fromLatin1(c.shown));
    }
    EXPECT_TRUE(test::waitUntil([&] { return messages == c.messages; })) << messages.join(',').toStdString();
    EXPECT_EQ(page->title(), c.title);

    // Starting the set goes through the router as well; the current subject must come out of it
    // unchanged.
    page->runThemeAction();
    ASSERT_TRUE(test::waitUntil([&] { return practiceShown(); }));
    EXPECT_EQ(router.visiblePage().arguments.value("subjectId"), QString::fromLatin1(c.shown)) << "the day's own set";
    EXPECT_EQ(container->read(currentSubjectProvider)->subject()->id, QStringLiteral("s1"));
    router.pop();
    // The action ends only after the practice page has closed, so the page model is kept until
    // then.
    ASSERT_TRUE(test::waitUntil([&] { return !page->actionBusy(); }));
    page.reset();
    router.go(QStringLiteral("/home"));
  }
}

TEST_F(DailyPracticePageTest, RedoAsksFirstCancelledSendsNothingConfirmedResetsThenOpens) {
  setCard("redo");
  auto& model = open();
  model.runThemeAction();
  EXPECT_TRUE(model.redoConfirmationOpen());
  // The first tap only opens the question; the action itself has not begun, so the page is not
  // busy.
  EXPECT_FALSE(model.actionBusy());
  model.cancelRedo();
  EXPECT_FALSE(model.redoConfirmationOpen());
  // Leaves time for a reset request that should not come.
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kDailyReset), 0);
  EXPECT_FALSE(practiceShown());

  model.runThemeAction();
  // The second confirmation finds the question already answered and must not send another reset;
  // the count below stays at 1.
  model.confirmRedo();
  model.confirmRedo();
  ASSERT_TRUE(test::waitUntil([&] { return practiceShown(); }));
  EXPECT_EQ(server->requestCount(kDailyReset), 1);
  // The ids are those of the reset reply, not q1 and q2 of the dashboard. Without an examId the
  // page starts a new attempt.
  EXPECT_EQ(router.visiblePage().arguments.value("questionIds"), QStringList({"q7", "q8"}));
  EXPECT_FALSE(router.visiblePage().arguments.contains("examId"));
  // Busy until the practice screen closes and the day is loaded again.
  EXPECT_TRUE(model.actionBusy());
  // Counted before the practice page closes, so any further load is the one that follows its
  // closing.
  const int loads = server->requestCount(kDailyDashboard);
  router.pop();
  ASSERT_TRUE(test::waitUntil([&] { return !model.actionBusy(); }));
  EXPECT_GT(server->requestCount(kDailyDashboard), loads);
}

TEST_F(DailyPracticePageTest, ADoubleTapStartsOneActionAndResumeSendsTheAttempt) {
  // An attempt under way: the card offers to resume it, and its exam id is what the practice page
  // needs.
  dashboard["today"]["canResume"] = true;
  dashboard["today"]["currentAttemptExamId"] = "e-live";
  setCard("resume");
  auto& model = open();
  model.runThemeAction();
  // Arrives while the first tap is still being worked on and has to be ignored.
  model.runThemeAction();
  EXPECT_TRUE(model.actionBusy());
  EXPECT_FALSE(model.actionEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return practiceShown(); }));
  const nav::PageSpec practice = router.visiblePage();
  // A resumed attempt is opened by its exam id alone; sending the question ids too would describe
  // a new set.
  EXPECT_EQ(practice.arguments.value("examId"), "e-live");
  EXPECT_FALSE(practice.arguments.contains("questionIds"));
  router.pop();
  // Had the second tap opened a page of its own, a practice page would still be on top here. The
  // check is repeated once the action has finished, to catch one that comes late.
  EXPECT_EQ(router.visiblePage().page, "DailyPracticePage");
  ASSERT_TRUE(test::waitUntil([&] { return !model.actionBusy(); }));
  EXPECT_EQ(router.visiblePage().page, "DailyPracticePage");
}

TEST_F(DailyPracticePageTest, ACardThatCannotOpenGoesNowhere) {
  struct Case {
    const char* what;
    const char* actionType;
    bool allowOpen;
    const char* viewExamId;
    const char* message;  // empty: none
  };
  // A card that may not be opened has its button disabled and stays silent. A view without an exam
  // id has an enabled button, and the reason is told when it is tapped.
  const Case cases[] = {
      {"not open", "start", false, "", ""},
      {"a view without its attempt", "view", true, "", "打开每日打卡失败：这一天没有可查看的作答记录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setCard(c.actionType, c.allowOpen);
    dashboard["themeCard"]["viewExamId"] = c.viewExamId;
    // Without this the page could show the card of the case before instead of loading the changed
    // one.
    forgetDailyState();
    messages.clear();
    auto& model = open();
    EXPECT_EQ(model.actionEnabled(), c.allowOpen);
    model.runThemeAction();
    ASSERT_TRUE(test::waitUntil([&] { return !model.actionBusy(); }));
    // A little more time after the action has ended, in case a page is still opened late.
    QTest::qWait(20);
    EXPECT_FALSE(practiceShown());
    EXPECT_EQ(messages.join('|'), QString::fromUtf8(c.message));
    router.go(QStringLiteral("/home"));
    page.reset();
  }
}

TEST_F(DailyPracticePageTest, TheErrorViewWordsTheFailure) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    const char* message;
  };
  // Words meant for users are passed on as they are. A text that speaks of a timeout gets its own
  // explanation, and one that reads like a program error is replaced by a general sentence.
  const Case cases[] = {
      {"the server's words", ScriptedReply::refuse(QStringLiteral("打卡服务繁忙")), "打卡服务繁忙"},
      {"a timeout", ScriptedReply::refuse(QStringLiteral("upstream timeout")),
       "请求超时了，已优先使用本地缓存；当前没有可用缓存，请稍后重试。"},
      {"words not for users", ScriptedReply::refuse(QStringLiteral("NullPointerException at line 3")),
       "网络状态异常或服务暂时不可用，请稍后重试。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The error view needs a page with nothing to fall back on; a cached day would be shown in its
    // place.
    forgetDailyState();
    dashboardReply = c.reply;
    auto& model = open();
    EXPECT_EQ(model.status(), "error");
    EXPECT_EQ(model.errorText(), QString::fromUtf8(c.message));
    // "重新加载" asks again.
    dashboardReply.reset();
    // The scripted refusal has been taken away, so this load gets the normal dashboard and the
    // page recovers without being opened again.
    model.retry();
    ASSERT_TRUE(test::waitUntil([&] { return model.status() == QLatin1String("ready"); }));
    router.go(QStringLiteral("/home"));
    page.reset();
  }
}

TEST_F(DailyPracticePageTest, TheShortcutsOpenTheBookAndTheFavouritesAsPages) {
  auto& model = open();
  model.openWrongAnswers();
  EXPECT_EQ(router.visiblePage().page, "WrongAnswersPage");
  // Goes back first, so the second shortcut is tried from the daily page as well.
  router.pop();
  model.openFavorites();
  EXPECT_EQ(router.visiblePage().page, "FavoritesPage");
}

TEST_F(DailyPracticeFeedTest, ThePreviewShowsAtOnceThenPagesFollowWithoutRepeats) {
  auto& model = open();
  EXPECT_EQ(shownIds(), QStringList({"f1", "f2", "f3"}));
  // The preview is page 1: the refresh asked page 1, paging goes on at 2.
  ASSERT_EQ(server->requestCount(kDailyFeed), 1);
  // At 500 nothing is asked for, while at 150 the next page is.
  model.scrolled(500);
  EXPECT_EQ(server->requestCount(kDailyFeed), 1);
  model.scrolled(150);
  model.scrolled(100);  // while loading: nothing more
  // Page 2 brings f3 and f4. f3 is already shown, so the feed grows from three entries to four and
  // not to five.
  ASSERT_TRUE(test::waitUntil([&] { return shownIds().size() == 4; }));
  EXPECT_EQ(shownIds(), QStringList({"f1", "f2", "f3", "f4"}));
  EXPECT_EQ(server->requests(kDailyFeed).last().query.queryItemValue("page"), "2");
  EXPECT_EQ(server->requestCount(kDailyFeed), 2);
  // No more pages: scrolling asks nothing.
  model.scrolled(0);
  QTest::qWait(30);
  EXPECT_EQ(server->requestCount(kDailyFeed), 2);
}

TEST_F(DailyPracticeFeedTest, AReplyForATabNoLongerAskedIsDropped) {
  auto& model = open();
  // Set after the page has opened, so it holds back just the request made by the next line.
  feedDelays["all"] = 300;
  model.selectFeedTab(QStringLiteral("all"));
  // Chosen while the reply for "all" is still 300 ms away; the one for "mine" comes first.
  model.selectFeedTab(QStringLiteral("mine"));
  ASSERT_TRUE(test::waitUntil([&] { return shownIds() == QStringList({"m1"}); }));
  QTest::qWait(400);  // the "all" reply has come meanwhile
  EXPECT_EQ(shownIds(), QStringList({"m1"}));
  // The dropped reply must not leave the feed marked as loading either.
  EXPECT_FALSE(model.feedLoading());
  EXPECT_EQ(model.feedTabs().at(1).toMap().value("selected"), true);
}

TEST_F(DailyPracticeFeedTest, ALikeShowsAtOnceAndTheServersCountFollows) {
  struct Case {
    const char* what;
    Json reply;
    int count;
  };
  // f1 starts with 1 like. The server's 9 is taken over; with no count, or with one sent as text,
  // the page keeps its own 1 + 1 = 2.
  const Case cases[] = {
      {"the server's count", Json{{"likeCount", 9}}, 9},
      {"no count: one more", Json::object(), 2},
      {"a count in words: the like stays", Json{{"likeCount", "7"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forgetDailyState();
    likeReply = ScriptedReply::ok(c.reply);
    // Holds the reply back long enough to see what the page shows before it arrives.
    likeDelayMs = 200;
    auto& model = open();
    model.like(QStringLiteral("f1"));
    ASSERT_TRUE(test::waitUntil([&] { return shown("f1") && shown("f1")->liked; }));
    // The page's own count, the same in all three cases because the reply is still under way; the
    // button is off during that time.
    EXPECT_EQ(shown("f1")->likeCount, 2);
    EXPECT_FALSE(model.feedItems().at(0).toMap().value("likeEnabled").toBool());
    // The page and the controller's snapshot both have to reach the final count, or a page opened
    // later would show the old one.
    ASSERT_TRUE(test::waitUntil([&] { return shown("f1")->likeCount == c.count && inSnapshot("f1")->likeCount == c.count; }));
    EXPECT_TRUE(shown("f1")->liked);
    EXPECT_TRUE(storedLikes().contains("f1"));
    EXPECT_TRUE(test::waitUntil([&] { return model.feedItems().at(0).toMap().value("likeEnabled").toBool(); }))
        << "a like can be taken back";
    // A second tap takes the like back.
    model.like(QStringLiteral("f1"));
    ASSERT_TRUE(test::waitUntil([&] { return !shown("f1")->liked; }));
    // One less than before, without waiting for the server: 9 becomes 8 and 2 becomes 1. The reply
    // to the unlike then sets 8 in all cases.
    EXPECT_EQ(shown("f1")->likeCount, c.count - 1) << "shown at once";
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kDailyUnlike) == 1 && !inSnapshot("f1")->liked; }));
    ASSERT_TRUE(test::waitUntil([&] { return shown("f1")->likeCount == 8; })) << "the server's count";
    EXPECT_FALSE(storedLikes().contains("f1"));
    EXPECT_EQ(server->requestCount(kDailyLike), 1);
    EXPECT_TRUE(messages.isEmpty());
    // The next case expects exactly one like and one unlike again.
    server->clearRequests();
    router.go(QStringLiteral("/home"));
    page.reset();
  }
}

TEST_F(DailyPracticeFeedTest, ARefusedLikeIsUndoneEverywhere) {
  likeReply = ScriptedReply::refuse(QStringLiteral("点赞太频繁"));
  likeDelayMs = 200;
  auto& model = open();
  model.like(QStringLiteral("f2"));
  ASSERT_TRUE(test::waitUntil([&] { return shown("f2")->liked; }));
  // Shown before the server has answered: 4 likes become 5. The id is stored by then too, so the
  // refusal has both to take back.
  EXPECT_EQ(shown("f2")->likeCount, 5);
  EXPECT_TRUE(storedLikes().contains("f2"));
  // The message marks the end of the undoing: the feed and the stored ids are checked right after
  // it, while the snapshot is waited for.
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList({"点赞失败：点赞太频繁"}));
  EXPECT_FALSE(shown("f2")->liked);
  EXPECT_EQ(shown("f2")->likeCount, 4);
  EXPECT_FALSE(storedLikes().contains("f2"));
  ASSERT_TRUE(test::waitUntil([&] { return inSnapshot("f2") && !inSnapshot("f2")->liked; }));
  EXPECT_EQ(inSnapshot("f2")->likeCount, 4);
  // After a refusal the button is available again, so the user can try once more.
  EXPECT_TRUE(model.feedItems().at(1).toMap().value("likeEnabled").toBool());
}

// The user's own entry is not theirs to like.
TEST_F(DailyPracticeFeedTest, OnesOwnEntryCannotBeLiked) {
  // u1 is the user fixed in SetUp(), u7 somebody else. The ids go into the preview and into page 1
  // of the feed, because opening the page loads that page after showing the preview.
  dashboard["feedPreview"]["items"][0]["userId"] = "u1";
  dashboard["feedPreview"]["items"][1]["userId"] = "u7";
  feedPages[{"all", 1}][0]["userId"] = "u1";
  feedPages[{"all", 1}][1]["userId"] = "u7";
  auto& model = open();
  const QVariantMap mine = model.feedItems().at(0).toMap();
  EXPECT_TRUE(mine.value("own").toBool());
  EXPECT_FALSE(mine.value("likeEnabled").toBool());
  EXPECT_TRUE(model.feedItems().at(1).toMap().value("likeEnabled").toBool());
  // Calls the model directly, past the disabled button, to show that like() itself turns one's own
  // entry down.
  model.like(QStringLiteral("f1"));
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kDailyLike), 0);
  EXPECT_FALSE(shown("f1")->liked);
}

TEST_F(DailyPracticeFeedTest, LikedIdsAreTheSignedInUsersOwn) {
  // Two sets of stored likes: one of this user under another subject, and one of another user
  // under this subject. Only the first may count here.
  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QStringLiteral("s-other"), {QStringLiteral("f3")},
                                                              QStringLiteral("user-u1")));
  test::waitFor(StorageService::saveDailyPracticeLikedFeedIds(QStringLiteral("s1"), {QStringLiteral("f1")},
                                                              QStringLiteral("user-u2")));
  open();
  // Liked in another subject by this user: liked here, with the server's count.
  EXPECT_TRUE(shown("f3")->liked);
  // The stored like sets the mark but adds nothing to the number, which stays the 0 the server
  // sent.
  EXPECT_EQ(shown("f3")->likeCount, 0);
  // Liked by another account on this machine: still open to this one.
  EXPECT_FALSE(shown("f1")->liked);
  EXPECT_TRUE(page->feedItems().at(0).toMap().value("likeEnabled").toBool());
}

}  // namespace
}  // namespace pellbrook
