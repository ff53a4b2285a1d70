/*
 * Checks the study dashboard's figures, its reloads, its error texts and the decks it opens, then
 * the counters and exits of the completion page. The scripted server numbers its visits and builds
 * the figures from that number, so the text on the page tells which load it came from. open()
 * creates a model and waits for its load, after which tests act on the model or the router and
 * compare the visit count. The model, the router and the container are shared through the fixture.
 */
#include "ui/pages/srs/srs_dashboard_page_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/areas/srs/srs_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/srs/srs_completion_page_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kStats = QStringLiteral("/v1/srs/stats");

class SrsDashboardTest : public test::ApiTestFixture {
 public:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->setRequireAuth(false);
    // Every request counts as a visit, including one answered from statsReply. Queued replies are
    // used up from the front; once they are gone the figures follow the count, so after three
    // queued failures the fourth visit shows 4 cards.
    server->on("GET", kStats, [this](const RecordedRequest&) {
      ++visits;
      if (!statsReply.empty()) {
        ScriptedReply next = statsReply.front();
        statsReply.erase(statsReply.begin());
        return next;
      }
      return ScriptedReply::plain({{"success", true}, {"data", stats(visits)}});
    });
    const QString base = server->baseUrl();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        fixedUserDataOwner(QStringLiteral("u1")),
        srsApiServiceProvider.overrideWith([base](state::Ref&) { return std::make_shared<SrsApiService>(base); })});
    router.go(QStringLiteral("/srs/dashboard"));
  }
  void TearDown() override {
    // The model goes before the container it reads from, and both go before the base fixture is
    // torn down.
    vm.reset();
    container->dispose();
    ApiTestFixture::TearDown();
  }

  // Figures that tell the visits apart: `n` cards and minutes today.
  static Json stats(int n) {
    // For visit 2 this gives 2 cards and 20 minutes. The other figures stay the same, so they
    // cannot tell visits apart.
    return Json{{"todayStudyCount", n},  {"todayStudyTime", 10 * n}, {"pendingReviewCount", 3},
                {"newCardCount", 40},    {"totalStudyCount", 300},   {"streakDays", 6}};
  }

  // Replaces the previous model, so a reference from an earlier call is no longer valid. The wait
  // ends on an error as well as on success; callers check which one they got.
  SrsDashboardPageModel& open() {
    vm = std::make_unique<SrsDashboardPageModel>(container, &router);
    EXPECT_TRUE(test::waitUntil([this] { return vm->status() != QStringLiteral("loading"); }));
    return *vm;
  }

  // For n = 2 the line must read 2 cards and 20 minutes, matching stats(2).
  bool showsVisit(int n) const {
    return vm->todayLine() == QStringLiteral("今日已学：%1张卡片 %2分钟").arg(n).arg(10 * n);
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  // The model is handed a pointer to this, so it is declared before vm and outlives it.
  RouteLifecycle route;
  std::unique_ptr<SrsDashboardPageModel> vm;
  std::vector<ScriptedReply> statsReply;
  int visits = 0;
};

TEST_F(SrsDashboardTest, ShowsTodaysFiguresWithTheirUnitsAndLabels) {
  SrsDashboardPageModel& page = open();
  EXPECT_TRUE(showsVisit(1));
  const QVariantList figures = page.figures();
  // On visit 1 the 10 is todayStudyTime, the 1 todayStudyCount, the 3 pendingReviewCount and the 6
  // streakDays. The 40 and the 300 from stats() appear in none of the four.
  const QStringList expected[] = {{"10", "分钟", "学习时长"}, {"1", "张", "新学卡片"}, {"3", "张", "复习卡片"},
                                  {"6", "天", "累计学习"}};
  ASSERT_EQ(figures.size(), 4);
  for (int i = 0; i < 4; ++i) {
    const QVariantMap f = figures[i].toMap();
    EXPECT_EQ((QStringList{f["value"].toString(), f["unit"].toString(), f["label"].toString()}), expected[i]) << i;
  }
}

TEST_F(SrsDashboardTest, TheFiguresComeAgainOnEveryVisitOnRetryAndForAnotherUser) {
  struct Step {
    const char* what;
    std::function<void(SrsDashboardTest&)> act;
    int visit;
  };
  // The steps run in order on one fixture and build on each other: each must add exactly one visit
  // to those before it.
  const Step steps[] = {
      {"the first visit", [](SrsDashboardTest& t) { t.open(); }, 1},
      {"back from the study page",
       [](SrsDashboardTest& t) {
         // The route has been entered once before the model is attached, so the second
         // markEntered() below is a return to the page, and that return is what loads again.
         t.route.markEntered();
         t.vm->setRoute(&t.route);
         t.vm->startStudy();
         t.router.pop();
         // What the navigator tells the page it uncovers.
         t.route.markEntered();
       },
       2},
      {"a new visit", [](SrsDashboardTest& t) { t.open(); }, 3},
      {"another user", [](SrsDashboardTest& t) { t.container->read(userDataOwnerProvider)->setUserId(QStringLiteral("u2")); },
       4},
      {"重新加载", [](SrsDashboardTest& t) { t.vm->retry(); }, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(*this);
    ASSERT_TRUE(test::waitUntil([&] { return showsVisit(s.visit); }));
    // The text shows that the right load arrived; the count shows that no extra one was made.
    EXPECT_EQ(visits, s.visit);
  }
}

TEST_F(SrsDashboardTest, AFailedLoadSaysWhyAndReloadsOnRequest) {
  // Three ways to fail: data lacking most of its fields, a refusal without words, and an HTTP 500
  // whose body claims success. The first two share the general wording, and the status outweighs
  // the body in the third.
  statsReply = {ScriptedReply::plain({{"success", true}, {"data", Json{{"todayStudyCount", 1}}}}),
                ScriptedReply::plain({{"success", false}}), ScriptedReply::plain({{"success", true}}, 500)};
  const char* expected[] = {"加载失败: 操作失败，请稍后重试", "加载失败: 操作失败，请稍后重试",
                            "加载失败: 服务暂时不可用，请稍后重试"};
  SrsDashboardPageModel& page = open();
  for (const char* words : expected) {
    ASSERT_TRUE(test::waitUntil([&] { return page.status() == QStringLiteral("error"); }));
    EXPECT_EQ(page.errorText(), QString::fromUtf8(words));
    page.retry();
    // Waits for the old error to go, so the next round cannot mistake it for the new one.
    ASSERT_TRUE(test::waitUntil([&] { return page.status() != QStringLiteral("error"); }));
  }
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == QStringLiteral("ready"); }));
  // Three failures and the load that succeeded; nothing is retried unasked.
  EXPECT_EQ(visits, 4);
}

TEST_F(SrsDashboardTest, TheBannerAndEachDeckOpenTheirOwnDeck) {
  SrsDashboardPageModel& page = open();
  struct Case {
    std::function<void()> press;
    const char* deckId;
    const char* deckTitle;
  };
  // The banner and the first deck share a title but carry different ids, so the id is what tells
  // them apart.
  const Case cases[] = {
      {[&] { page.startStudy(); }, "deck_1", "中国地理"},
      {[&] { page.openDeck(0); }, "deck_3913008353", "中国地理"},
      {[&] { page.openDeck(1); }, "deck_1789807471", "上海地理"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deckId);
    c.press();
    const nav::PageSpec shown = router.visiblePage();
    EXPECT_EQ(shown.page, QStringLiteral("SrsStudyPage"));
    EXPECT_EQ(shown.arguments.value("deckId").toString(), QString::fromLatin1(c.deckId));
    EXPECT_EQ(shown.arguments.value("deckTitle").toString(), QString::fromUtf8(c.deckTitle));
    // Back to the dashboard, so that each press starts from the same page.
    router.pop();
  }
  const QVariantList decks = page.decks();
  ASSERT_EQ(decks.size(), 2);
  EXPECT_EQ(decks[0].toMap()["countText"], QStringLiteral("11张卡片"));
  EXPECT_EQ(decks[1].toMap()["subtitle"], QStringLiteral("中国地理"));
}

TEST_F(SrsDashboardTest, TheCompletionPageShowsItsFourCountersAndLeavesOneOrTwoPages) {
  router.push(QStringLiteral("/srs/completion"));
  // The page was pushed without arguments, so the model gets no counters and every row falls back
  // to 0.
  const QVariantMap counters = router.visiblePage().arguments;
  SrsCompletionPageModel page(container, counters, &router);
  QStringList shown;
  for (const QVariant& row : page.rows()) {
    shown << row.toMap()["label"].toString() + row.toMap()["valueText"].toString() + row.toMap()["tone"].toString();
  }
  EXPECT_EQ(shown, (QStringList{"学习时长0 分钟blue", "新学卡片0 张green", "复习卡片0 张orange", "累计学习0 天red"}));
  // New counters replace the zeros in place: 12 minutes in the first row, 3 days in the last.
  page.setCounters({{"totalCards", 9}, {"studyMinutes", 12}, {"newCards", 5}, {"reviewCards", 4}, {"totalDays", 3}});
  EXPECT_EQ(page.rows()[0].toMap()["valueText"], QStringLiteral("12 分钟"));
  EXPECT_EQ(page.rows()[3].toMap()["valueText"], QStringLiteral("3 天"));

  // The completion page lies directly on the dashboard here, so leaving one page is enough.
  page.continueStudy();
  EXPECT_EQ(router.location(), QStringLiteral("/srs/dashboard"));

  // Now a study page lies between the two, and backHome() has to leave both to reach the
  // dashboard.
  router.pushPage(QStringLiteral("SrsStudyPage"), {});
  router.push(QStringLiteral("/srs/completion"));
  page.backHome();
  EXPECT_EQ(router.location(), QStringLiteral("/srs/dashboard"));
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("SrsDashboardPage"));
}

}  // namespace
}  // namespace pellbrook
