/*
 * Checks the page models behind the daily practice result and the leaderboard, and the
 * leaderboard's QML page in a real window. The result tests use no server: a completion map goes
 * in as route arguments, and the texts and the router's stack are read back. The ranking tests run
 * against a scripted server whose handler notes the range and subject of a request and answers
 * with the fixture's current reply. A test therefore sets the reply before it triggers a load, and
 * waits for the model's state before it reads the board.
 */
#include "ui/pages/daily_practice/daily_practice_result_page_model.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/api_service.h"
#include "data/storage/subject_providers.h"
#include "support/api_test_fixture.h"
#include "support/qt_printers.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/daily_practice/ranking_page_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// The counts all differ, so a label that reads the wrong field gives a visibly wrong text: 3 right
// of 4 answered is "3/4", while 4 answered of 5 in total is "4 / 5". The accuracy is passed in
// separately and need not agree with the counts.
QVariantMap completionWith(bool completed, bool first, double accuracy, QVariantList badges = {}) {
  return QVariantMap{{"subjectId", "s-done"},
                     {"completed", completed},
                     {"firstCompletion", first},
                     {"objectiveAccuracy", accuracy},
                     {"objectiveRightCount", 3},
                     {"objectiveAnsweredCount", 4},
                     {"objectiveTotalCount", 5},
                     {"subjectiveCompletedCount", 1},
                     {"subjectiveTotalCount", 2},
                     {"streak", 6},
                     {"completedDays", 11},
                     {"badges", badges}};
}

QVariantMap badge(const char* title, bool unlocked) {
  return QVariantMap{{"key", title}, {"title", title}, {"unlocked", unlocked}};
}

// A refusal that gives no words of its own.
ScriptedReply refusalWithoutWords() {
  ScriptedReply r;
  // With a code and no message, the page has to fall back on its own text, 加载排行榜失败 in the failure
  // test.
  r.json = Json{{"code", 3}};
  return r;
}

class DailyPracticeResultPageTest : public ::testing::Test {
 protected:
  void TearDown() override { router.dispose(); }
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>();
  AppRouter router{buildRouteTable(), QStringLiteral("/home")};
};

TEST_F(DailyPracticeResultPageTest, ShowsTheCompletionAndOnlyTheUnlockedBadges) {
  DailyPracticeResultPageModel done(container, &router,
                                    {{"result", completionWith(true, false, 0.125,
                                                               {badge("七日连签", true), badge("满分", false),
                                                                badge("初次打卡", true)})}});
  EXPECT_EQ(done.headline(), "每日打卡已完成");
  // This line follows firstCompletion, not completed: the day is done here, but by an earlier run.
  EXPECT_EQ(done.countedLine(), "本次为同卷复练，仅用于复盘，不重复计入打卡。");
  // 0.125 is 12.5 percent and rounds up to 13. It comes from the given fraction; 3 of 4 would have
  // been 75%.
  EXPECT_EQ(done.accuracy(), "13%");
  EXPECT_EQ(done.accuracyCaption(), "3/4");
  EXPECT_EQ(done.subjectiveProgress(), "1/2");
  EXPECT_EQ(done.breakdown().at(0).toMap().value("value"), "4 / 5");
  EXPECT_EQ(done.breakdown().at(1).toMap().value("value"), "3 题");
  // The locked badge in the middle is dropped and the other two keep their order. The caption
  // counts what is left, so 2 and not 3.
  EXPECT_EQ(done.badges(), QStringList({"七日连签", "初次打卡"}));
  EXPECT_EQ(done.badgeCaption(), "已解锁 2 枚");

  // The opposite flags: not completed, yet a first completion. The headline and the counted line
  // must each follow their own flag.
  DailyPracticeResultPageModel open(container, &router,
                                    {{"result", completionWith(false, true, 0, {badge("满分", false)})}});
  EXPECT_EQ(open.headline(), "每日打卡未完成");
  EXPECT_EQ(open.countedLine(), "本次为今日首次完成，已计入打卡与排行榜。");
  EXPECT_EQ(open.accuracy(), "0%");
  EXPECT_TRUE(open.badges().isEmpty());
}

TEST_F(DailyPracticeResultPageTest, BackReplacesTheStackWithTheWorkspace) {
  struct Case {
    const char* what;
    QVariantMap arguments;
    const char* location;
  };
  // The id "s 1&x" has to be percent-encoded, because a bare ampersand would start a new query
  // parameter. Without a day the dayKey parameter is left out altogether.
  const Case cases[] = {
      {"subject and day", {{"subjectId", "s1"}, {"dayKey", "2026-03-05"}}, "/daily_practice?subjectId=s1&dayKey=2026-03-05"},
      {"no subject: the completion's", {{"dayKey", "2026-03-05"}}, "/daily_practice?subjectId=s-done&dayKey=2026-03-05"},
      {"no day", {{"subjectId", "s 1&x"}}, "/daily_practice?subjectId=s%201%26x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap arguments = c.arguments;
    // The completion carries subject s-done in each case, so a subjectId among the arguments has
    // to win over it.
    arguments.insert("result", completionWith(true, true, 1));
    DailyPracticeResultPageModel model(container, &router, arguments);
    EXPECT_EQ(model.workspaceLocation(), QString::fromUtf8(c.location));

    // The router is shared by the cases, so each one rebuilds the same stack: home, practice,
    // result.
    router.go(QStringLiteral("/home"));
    router.push(QStringLiteral("/daily_practice"));
    router.push(QStringLiteral("/daily_practice/result"), QVariantMap{{"result", completionWith(true, true, 1)}});
    model.openLeaderboard();
    EXPECT_EQ(router.visiblePage().page, "RankingPage");
    // The board of the set's subject, which need not be the current one.
    EXPECT_EQ(router.visiblePage().arguments.value("subjectId"),
              c.arguments.contains("subjectId") ? c.arguments.value("subjectId") : QVariant("s-done"));
    // Takes the leaderboard off again, so that going back starts from the result page.
    router.pop();
    model.backToWorkspace();
    EXPECT_EQ(router.visiblePage().page, "DailyPracticePage");
    // Popping the result would also show DailyPracticePage, but with home still beneath it. An
    // empty way back shows that the stack was replaced.
    EXPECT_FALSE(router.canPop());
  }
}

// The leaderboard against a scripted server.
class RankingPageTest : public test::ApiTestFixture {
 protected:
  // The base SetUp goes first, as the server and client it provides are used right below.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    // The handler reads reply and delayMs when a request arrives, so a test can change them
    // between loads without registering the route again.
    server->on("GET", "/v1/daily-practice/leaderboard", [this](const RecordedRequest& r) {
      ranges << r.query.queryItemValue(QStringLiteral("range"));
      subjects << r.query.queryItemValue(QStringLiteral("subjectId"));
      return reply.delayed(delayMs);
    });
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        dailyPracticeApiServiceProvider.overrideWith(
            [c](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); }),
        currentSubjectProvider.overrideWith([this](state::Ref&) {
          // Reads the fixture's subject when the provider is built. A later change to the field
          // counts only after the provider is invalidated.
          return std::make_shared<CurrentSubjectNotifier>(subject);
        }),
        fixedUserDataOwner(QStringLiteral("u1"))});
  }
  // The container's provider holds a raw pointer to the base fixture's client, so the container is
  // disposed before the base teardown.
  void TearDown() override {
    router.dispose();
    container->dispose();
    ApiTestFixture::TearDown();
  }
  // With no route the model loads without waiting. With one it holds its request until the route
  // is marked as entered.
  std::unique_ptr<RankingPageModel> open(RouteLifecycle* route = nullptr) {
    auto model = std::make_unique<RankingPageModel>(container, &router, route);
    return model;
  }
  static Json entry(int rank, const char* nick, int days, double accuracy) {
    return Json{{"rank", rank}, {"nickName", nick}, {"completedDays", days}, {"objectiveAccuracy", accuracy}};
  }

  std::optional<Subject> subject = Subject{"s1", "中级 软件设计师", 1};
  // The user's own entry, rank 4, appears both in the list and as currentUser with the same empty
  // name, because the two places show a nameless person differently.
  ScriptedReply reply = ScriptedReply::ok(Json{
      {"range", "weekly"},
      {"items", Json::array({entry(1, "甲", 7, 0.9), entry(2, "  ", 6, 0.8), entry(3, "丙", 5, 0.7),
                             entry(4, "", 4, 0.125)})},
      {"currentUser", entry(4, "", 4, 0.125)}});
  int delayMs = 0;
  // Filled by the server handler in order of arrival, so the size is also the number of requests
  // made.
  QStringList ranges;
  QStringList subjects;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable(), QStringLiteral("/home")};
};

TEST_F(RankingPageTest, ShowsTheBoardWithTheUsersOwnRank) {
  auto model = open();
  ASSERT_TRUE(test::waitUntil([&] { return model->hasBoard(); }));
  EXPECT_EQ(ranges, QStringList({"weekly"}));
  EXPECT_EQ(subjects, QStringList({"s1"}));
  // The user's own nameless entry reads 我 here, while the same entry in the list below reads 匿名学员.
  EXPECT_EQ(model->currentUser().value("nickName"), "我");
  EXPECT_EQ(model->currentUser().value("rank"), "#4");
  EXPECT_EQ(model->currentUser().value("accuracy"), "13%");
  const QVariantList rows = model->rows();
  ASSERT_EQ(rows.size(), 4);
  QStringList medals;
  for (const QVariant& row : rows) medals << row.toMap().value("medal").toString();
  EXPECT_EQ(medals, QStringList({"gold", "silver", "bronze", ""}));
  EXPECT_EQ(rows[1].toMap().value("completedDays"), "累计完成 6 次");
  // A blank name still shows someone.
  EXPECT_EQ(rows[1].toMap().value("nickName"), "匿名学员");
  EXPECT_EQ(rows[3].toMap().value("nickName"), "匿名学员");
  EXPECT_EQ(rows[0].toMap().value("nickName"), "甲");

  // Another range loads at once; the list stays while it does; the same range does nothing.
  delayMs = 200;
  reply = ScriptedReply::ok(Json{{"items", Json::array()}, {"currentUser", entry(9, "小明", 1, 1)}});
  model->selectRange(QStringLiteral("weekly"));
  model->selectRange(QStringLiteral("monthly"));
  // Checked with no wait in between, so the flag must be set inside selectRange and not when the
  // request goes out.
  EXPECT_TRUE(model->refreshing());
  EXPECT_EQ(model->rows().size(), 4);
  ASSERT_TRUE(test::waitUntil([&] { return !model->refreshing(); }));
  // A single new entry shows that choosing weekly again sent no request.
  EXPECT_EQ(ranges, QStringList({"weekly", "monthly"}));
  EXPECT_TRUE(model->rows().isEmpty());
  EXPECT_EQ(model->currentUser().value("nickName"), "小明");
}

// The board of another subject's day: asked for that subject, named in the
// title; the current subject's own board keeps the plain title.
TEST_F(RankingPageTest, AnotherSubjectsBoardIsNamedAndTheCurrentSubjectStays) {
  // The container from SetUp lacks the list of all subjects, which is where the name of s2 can be
  // found. It is disposed before its replacement takes over the pointer.
  container->dispose();
  container = std::make_shared<state::Container>(std::vector<state::Override>{
      dailyPracticeApiServiceProvider.overrideWith(
          [c = client.get()](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); }),
      currentSubjectProvider.overrideWith(
          [this](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(subject); }),
      allSubjectsProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::vector<Subject>> {
        co_return std::vector<Subject>{Subject{"s1", "中级 软件设计师", 1}, Subject{"s2", "高级 信息系统项目管理师", 2}};
      }),
      fixedUserDataOwner(QStringLiteral("u1"))});
  struct Case {
    const char* subjectId;
    const char* asked;
    const char* title;
  };
  const Case cases[] = {
      {"s2", "s2", "「高级 信息系统项目管理师」每日打卡排行榜"},
      {"s1", "s1", "每日打卡排行榜"},
      {"", "s1", "每日打卡排行榜"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subjectId);
    // The handler keeps appending across cases, so the record is emptied to see this model's
    // request alone.
    subjects.clear();
    RankingPageModel model(container, &router, nullptr, QString::fromLatin1(c.subjectId));
    ASSERT_TRUE(test::waitUntil([&] { return model.hasBoard(); }));
    EXPECT_EQ(subjects, QStringList{QString::fromLatin1(c.asked)});
    EXPECT_EQ(model.title(), QString::fromUtf8(c.title));
    // Opening the board of s2 must not switch the subject that the rest of the app works with.
    EXPECT_EQ(container->read(currentSubjectProvider)->subject()->id, QStringLiteral("s1"));
  }
}

// Each case makes the first load fail, then mends the cause and refreshes the same model, so the
// error state must also be left again.
TEST_F(RankingPageTest, FailuresShowTheErrorViewAndRetry) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    bool hasSubject;
    const char* text;
  };
  const Case cases[] = {
      {"the server's words", ScriptedReply::refuse(QStringLiteral("榜单维护中")), true, "加载失败：榜单维护中"},
      {"no words", refusalWithoutWords(), true, "加载失败：加载排行榜失败"},
      {"no subject", ScriptedReply::ok(Json::object()), false, "加载失败：请先选择科目"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ranges.clear();
    reply = c.reply;
    subject = c.hasSubject ? std::optional<Subject>(Subject{"s1", "中级 软件设计师", 1}) : std::nullopt;
    // Rebuilds the notifier from the changed subject; otherwise the one from the previous case
    // would stay in use.
    container->invalidate(currentSubjectProvider);
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return model->status() == QLatin1String("error"); }));
    EXPECT_EQ(model->errorText(), QString::fromUtf8(c.text));
    EXPECT_FALSE(model->hasBoard());
    // Without a subject the model reports the error itself and sends nothing.
    EXPECT_EQ(ranges.size(), c.hasSubject ? 1 : 0);
    subject = Subject{"s1", "中级 软件设计师", 1};
    container->invalidate(currentSubjectProvider);
    // This reply has no currentUser, and the board must become ready all the same.
    reply = ScriptedReply::ok(Json{{"items", Json::array({entry(1, "甲", 7, 0.9)})}});
    model->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return model->hasBoard(); }));
    EXPECT_EQ(model->status(), "ready");
  }
}

TEST_F(RankingPageTest, APageClosedBeforeItsTransitionAsksNothing) {
  // Declared before the model that is given its address, so it is destroyed after it.
  RouteLifecycle route;
  auto model = open(&route);
  route.markRemoved();
  // A request that must not happen cannot be waited for, so the test leaves time for a wrong one
  // to arrive.
  QTest::qWait(100);
  EXPECT_TRUE(ranges.isEmpty());

  RouteLifecycle entering;
  auto shown = open(&entering);
  QTest::qWait(50);
  EXPECT_TRUE(ranges.isEmpty());
  entering.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return shown->hasBoard(); }));
  EXPECT_EQ(ranges.size(), 1);
}

// The page itself in a window: a member who has a rank sees the "我的排名"
// card, and the board reloads under it without taking the window down.
TEST_F(RankingPageTest, TheMembersOwnCardLaysOutAndSurvivesReloads) {
  // Scope, engine and window are declared in this order so that they are destroyed in reverse, the
  // window first. The scope is installed before the QML loads, since the page is created there
  // without arguments.
  PageScope scope(container, &router);
  QQmlEngine engine;
  configureQmlEngine(engine);
  PageScope::install(engine.rootContext(), &scope);
  std::string error;
  auto window = test::showQmlWindow(engine, R"(
    import QtQuick
    import Pellbrook
    Window {
      width: 900; height: 600; visible: true
      RankingPage { anchors.fill: parent }
    })", &error);
  ASSERT_TRUE(window) << error;
  QQuickItem* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // The lambda writes to the outer pointer, so the item found by the last try is kept. A height
    // above zero means that the layout has run.
    card = test::findVisibleQuickItem(window->contentItem(), QStringLiteral("currentUserCard"));
    return card && card->height() > 0;
  }));
  QObject* page = test::findQuickItem(window->contentItem(), QStringLiteral("rankingPage"));
  ASSERT_TRUE(page);
  auto* model = page->property("model").value<RankingPageModel*>();
  ASSERT_TRUE(model);
  // Each reload changes the card's figures while the window polishes.
  for (int i = 0; i < 4; ++i) {
    // The days are 3 + i, so the four rounds show 3, 4, 5 and 6, and the last figure is the one
    // checked at the end.
    reply = ScriptedReply::ok(Json{{"items", Json::array({entry(1, "甲", 7, 0.9), entry(2, "", 3 + i, 0.5)})},
                                   {"currentUser", entry(2, "", 3 + i, 0.5)}});
    // Choosing the range already shown sends nothing, so the rounds alternate. The page starts on
    // weekly, hence monthly comes first.
    model->selectRange(i % 2 ? QStringLiteral("weekly") : QStringLiteral("monthly"));
    ASSERT_TRUE(test::waitUntil([&] { return !model->refreshing(); }));
    // Runs the event loop, so the new figures are laid out before the next reload.
    QTest::qWait(30);
  }
  // Looked up afresh, as a reload may have replaced the item that the earlier pointer named.
  card = test::findVisibleQuickItem(window->contentItem(), QStringLiteral("currentUserCard"));
  ASSERT_TRUE(card);
  EXPECT_GT(card->height(), 60);
  EXPECT_EQ(model->currentUser().value("completedDays"), "6");
}

}  // namespace
}  // namespace pellbrook
