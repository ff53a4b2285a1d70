/*
 * Runs a HomePageModel against a scripted API server, a small question bank and a recording
 * analytics sink, and checks what the page shows, says, opens and reports. The server's handlers
 * read some replies from fixture fields at request time, so a test changes such a field before the
 * model asks. One shared subject notifier feeds the container, and the tests switch subject
 * through it while the model is alive. Results that arrive later are awaited with `waitUntil`,
 * while direct effects such as navigation are checked at once. The tests at the end need no
 * fixture and call the functions behind the cards, badges and addresses directly.
 */
#include "ui/pages/home/home_page_model.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/platform/qml_engine_setup.h"
#include "support/api_service.h"
#include "data/areas/daily_practice/daily_practice_controller.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/messages/messages_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/account_page_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/recording_analytics_sink.h"
#include "support/wait.h"
#include "ui/pages/home/home_entries.h"
#include "ui/widgets/subject_selection_dialog/subject_selection_dialog_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// The same id is written out again in the seeded bank and in the expected addresses of the entry
// cards, so a change here must be made there too.
const Subject kDesigner{QStringLiteral("b2ed38d519d9404db3f88ab8e58f1fa4"), QStringLiteral("中级 软件设计师"), 1};
const QString kDailyDashboard = QStringLiteral("/v1/daily-practice/dashboard");
// The second subject to switch to. It has no row in the seeded bank, so it suits tests that look
// at ids and cards, not at question counts.
const Subject kIntegration{QStringLiteral("s-int"), QStringLiteral("中级 系统集成项目管理工程师"), 2};

// Owns what the container hands out: the user database, the subject notifier and the replies.
// Handlers and overrides capture `this`, so these fields must stay valid for as long as the server
// and container can call back.
class HomePageModelTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    // One subject with one question: this is the 1 in the "30/1" that the tests expect, while the
    // 30 comes from the stats handler below.
    test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
        "INSERT INTO Subject (id, name, orderNum) VALUES ('b2ed38d519d9404db3f88ab8e58f1fa4', '中级 软件设计师', 1);"
        "INSERT INTO Question (id, subjectid, chapterid, rowVersion) VALUES ('q1', 'b2ed38d519d9404db3f88ab8e58f1fa4', 'c1', 5);"));
    DatabaseService::resetForTesting();
    server->on("GET", "/v1/answers/stats/home", [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"doneCount", 30}});
    });
    // `unread` is read when the request arrives, not when the handler is registered. The same
    // holds for `initReply` and `dailyReply` below.
    server->on("GET", "/v1/notifications/unread-count", [this](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"count", unread}});
    });
    server->on("POST", InitApiService::initDataPath(), [this](const RecordedRequest&) { return initReply; });
    server->on("GET", kDailyDashboard, [this](const RecordedRequest&) { return dailyReply; });
    DailyPracticeController::resetProcessCachesForTesting();
    // A user database of this test's own: no preparation shared with other tests.
    userDb = test::waitFor(SqliteDatabase::open(folder.path(QStringLiteral("user.db")),
                                                SqliteDatabase::Mode::ReadWriteCreate,
                                                UserDatabaseBootstrap::prepareSchema));
    subject = std::make_shared<CurrentSubjectNotifier>(kDesigner);
    // Must follow the two assignments above: the override list takes the value of `userDb` as it
    // is at this call, while the subject is read from the field when its provider is built.
    useContainer({});
    AnalyticsService::instance().resetForTesting(sink, /*collect=*/true);
  }
  // The fixture's services and user data, with `extra` on top.
  void useContainer(std::vector<state::Override> extra) {
    // The previous container is disposed before it is replaced, so a test may call this again and
    // TearDown has only the latest one to dispose.
    container->dispose();
    std::vector<state::Override> overrides{
        authApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<AuthApiService>(*client); }),
        currentUserWithoutAnalytics(),
        statsApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<StatsApiService>(*client); }),
        initApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<InitApiService>(*client); }),
        messageApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::make_shared<MessageApiService>(*client); }),
        dailyPracticeApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*client); }),
        // The review card copies the wrong-answer book from here.
        answerApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<AnswerApiService>(*client); }),
        state::overrideWithValue(userSqliteProvider, userDb),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; })};
    for (auto& override : extra) overrides.push_back(std::move(override));
    container = std::make_shared<state::Container>(std::move(overrides));
  }
  void TearDown() override {
    DailyPracticeController::resetProcessCachesForTesting();
    AnalyticsService::instance().resetForTesting();
    // The container goes before the database is closed, because its providers were given that
    // database.
    container->dispose();
    userDb->close();
    DatabaseService::resetForTesting();
    AccountPageTest::TearDown();
  }

  // Builds the page with an update check that only notes the subject id and never calls the
  // callback that would open a page. Everything the page says lands in `messages`.
  std::unique_ptr<HomePageModel> openHome() {
    // The callback holds its own reference to the list, so it can add to it without going through
    // the fixture.
    auto checked = checkedSubjects;
    auto model = std::make_unique<HomePageModel>(
        container, router.get(),
        [checked](QObject*, std::function<void(const QString&)>, QString subjectId) -> QCoro::Task<> {
          *checked << subjectId;
          co_return;
        });
    // Both lists grow together: `failures[i]` tells whether `messages[i]` was a failure. With the
    // model as context object, the connection ends with the model.
    QObject::connect(model.get(), &PageModel::message, model.get(),
                     [this](const QString& text, PageModel::MessageKind kind) {
                       messages << text;
                       failures << (kind == PageModel::MessageKind::Failure);
                     });
    return model;
  }
  // Waits until both figures are right at the same moment. They come from different requests, the
  // stats and the init data, so either may arrive first. The 160 is the `djsDay` of the default
  // `initReply`.
  bool figuresShown(HomePageModel& model, const QString& text) {
    return test::waitUntil([&] { return model.progressText() == text && model.countdownText() == QStringLiteral("160"); });
  }

  test::DataFolderFixture folder;
  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<test::RecordingAnalyticsSink> sink = std::make_shared<test::RecordingAnalyticsSink>();
  QList<bool> failures;
  int unread = 7;
  // A test that changes this must do so before the init data is fetched, and can then no longer
  // use `figuresShown`, which expects 160.
  ScriptedReply initReply = ScriptedReply::ok(Json{{"djsDay", 160}});
  ScriptedReply dailyReply = ScriptedReply::ok(Json{{"today", Json::object()}});
  std::shared_ptr<QStringList> checkedSubjects = std::make_shared<QStringList>();
};

TEST_F(HomePageModelTest, TheHeaderShowsTheSubjectTheFiguresAndTheBadge) {
  auto home = openHome();
  EXPECT_EQ(home->subjectChip(), QStringLiteral("软设"));
  EXPECT_TRUE(figuresShown(*home, QStringLiteral("30/1")));
  // More done than there are questions: the bar is full.
  EXPECT_DOUBLE_EQ(home->progressValue(), 1.0);
  EXPECT_EQ(home->unreadBadge(), QStringLiteral("7"));

  // The chip follows the notifier at once, so it is checked without waiting; the figures are
  // worked out again and need the wait.
  subject->set(std::nullopt);
  EXPECT_EQ(home->subjectChip(), QStringLiteral("选择科目"));
  EXPECT_TRUE(test::waitUntil([&] { return home->progressText() == QStringLiteral("0/0"); }));
}

// The progress card's failure row is made only when the figures failed: a
// hidden row's text would still be rasterized into the renderer's caches.
TEST_F(HomePageModelTest, TheProgressCardShowsItsFailureRowOnlyOnAFailure) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "the figures failed" : "the figures were read");
    std::vector<state::Override> extra;
    if (fail) {
      extra.push_back(offlineStatsProvider.overrideWith([](state::Ref&) -> QCoro::Task<OfflineStats> {
        throw std::runtime_error("the bank cannot be read");
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // returned task and met by whoever awaits it, instead of leaving the call itself.
        co_return OfflineStats{};
      }));
    }
    useContainer(std::move(extra));
    auto home = openHome();
    // The outcome is settled before the cards are created, so the checks below see the final state
    // and not a loading one.
    ASSERT_TRUE(test::waitUntil([&] { return home->status() == (fail ? "error" : "ready"); }));
    QQmlEngine engine;
    configureQmlEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pellbrook/ui/pages/home/HomeStatsCards.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Declared after the model and the engine but before `cards`, so on leaving the scope the
    // items go first and the things they depend on follow.
    QQuickWindow window;
    // `parent` sets the visual parent, which `isVisible()` takes into account. It does not make
    // the window the owner: the unique_ptr deletes the cards.
    std::unique_ptr<QObject> cards(component.createWithInitialProperties(
        {{"home", QVariant::fromValue<QObject*>(home.get())},
         {"parent", QVariant::fromValue<QObject*>(window.contentItem())},
         {"width", 800}}));
    ASSERT_TRUE(cards) << component.errorString().toStdString();
    auto* failure = cards->findChild<QQuickItem*>(QStringLiteral("progressFailure"));
    ASSERT_TRUE(failure);
    // The object named "progressFailure" exists in both passes; its `item` property holds the row
    // itself, or null when no row was made. That is why the object is asserted and the row is
    // compared with `fail`.
    auto* row = failure->property("item").value<QQuickItem*>();
    EXPECT_EQ(row != nullptr, fail);
    EXPECT_EQ(cards->findChild<QQuickItem*>(QStringLiteral("progressText"))->isVisible(), !fail);
    if (row) {
      EXPECT_TRUE(row->isVisible());
      QStringList texts;
      // Items without a `text` property add an empty string, which does no harm to the search for
      // the one expected text.
      for (auto* item : row->findChildren<QQuickItem*>()) texts << item->property("text").toString();
      EXPECT_TRUE(texts.contains(QStringLiteral("加载失败"))) << texts.join(u',').toStdString();
    }
  }
}

// Nothing cached and no countdown from the server: the card says "--", not 0.
TEST_F(HomePageModelTest, ACountdownNobodyCouldTellReadsAsDashes) {
  const struct {
    const char* what;
    ScriptedReply reply;
  } cases[] = {
      {"the server cannot be reached", ScriptedReply::bytes("<html>gateway down</html>", 502)},
      {"the reply cannot be read", ScriptedReply::bytes("<html>维护中</html>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    initReply = c.reply;
    // Both cases share one container, so the figures of the case before are dropped here. The new
    // reply is already in place by then, and the fetch that follows meets it.
    invalidateHomeStats(*container);
    auto home = openHome();
    // The status is "ready" and not "error": a missing countdown leaves the rest of the card
    // usable.
    EXPECT_TRUE(test::waitUntil([&] { return home->status() == QStringLiteral("ready"); }));
    EXPECT_EQ(home->countdownText(), QStringLiteral("--"));
  }
}

TEST_F(HomePageModelTest, TheUpdateCheckRunsOncePerNewlyCurrentSubject) {
  auto home = openHome();
  // The first check needs no switch: it is for the subject that is current when the page opens.
  EXPECT_TRUE(test::waitUntil([&] { return checkedSubjects->size() == 1; }));
  // The same subject again checks nothing; a switch away and back checks each time.
  subject->set(kDesigner);
  subject->set(kIntegration);
  subject->set(kDesigner);
  EXPECT_TRUE(test::waitUntil([&] { return checkedSubjects->size() == 3; }));
  // One check at opening plus two real switches make three. Had the repeated `set` been checked
  // too, kDesigner would stand in second place, so the order matters here as well as the count.
  EXPECT_EQ(*checkedSubjects, (QStringList{kDesigner.id, kIntegration.id, kDesigner.id}));
}

// Each newly current subject's daily dashboard is fetched ahead once; a
// failing server says nothing on home.
TEST_F(HomePageModelTest, TheDailyWarmUpRunsOncePerNewlyCurrentSubjectAndFailsSilently) {
  const struct {
    const char* what;
    ScriptedReply reply;
  } cases[] = {
      {"answered", ScriptedReply::ok(Json{{"today", Json::object()}})},
      {"refused", ScriptedReply::refuse(QStringLiteral("打卡服务繁忙"))},
      {"unreachable", ScriptedReply::bytes("<html>gateway down</html>", 502)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dailyReply = c.reply;
    // The server is shared by the three cases, so the requests of the case before must not be
    // counted in this one.
    server->clearRequests();
    messages.clear();
    subject->set(kDesigner);
    auto home = openHome();
    // Lists the subject ids in the order their dashboards were requested, taken from the
    // `subjectId` parameter of the recorded requests.
    const auto warmed = [&] {
      QStringList subjects;
      for (const auto& r : server->requests(kDailyDashboard)) subjects << r.query.queryItemValue(QStringLiteral("subjectId"));
      return subjects;
    };
    // A warm-up holds its subject's dashboard only while it runs.
    const auto warming = [&](const Subject& s) { return container->exists(dailyPracticeControllerProvider(s.id)); };
    // Looks at both subjects, since the switches below start a warm-up for each of them.
    const auto finished = [&] {
      return test::waitUntil([&] { return !warming(kDesigner) && !warming(kIntegration); });
    };
    EXPECT_TRUE(test::waitUntil([&] { return warmed().size() == 1; }));
    // The first warm-up has to be over before the switching starts, so that the later return to
    // kDesigner is not mixed up with a dashboard still held from the opening.
    EXPECT_TRUE(finished());
    subject->set(kDesigner);
    subject->set(kIntegration);
    subject->set(kDesigner);
    EXPECT_TRUE(test::waitUntil([&] { return warmed().size() == 3; }));
    EXPECT_TRUE(finished());
    EXPECT_EQ(warmed(), (QStringList{kDesigner.id, kIntegration.id, kDesigner.id}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  }
}

// The update page opens over home only. Found while another page is shown
// (a practice set with a typed answer, the login page, another tab), it waits
// until home is shown again and opens then, once.
TEST_F(HomePageModelTest, TheUpdatePageOpensOverHomeOnlyAndWaitsForIt) {
  struct Case {
    const char* name;
    // Run after the model has asked for its check, so home is already open when it gets covered;
    // `backHome` undoes the same step.
    std::function<void(AppRouter&)> leaveHome;
    std::function<void(AppRouter&)> backHome;
  };
  const auto stay = [](AppRouter&) {};
  // ASSERT macros return from the function they stand in, so they need one that returns void. A
  // failure here ends this lambda and not the test.
  const auto pop = [](AppRouter& r) { ASSERT_TRUE(r.pop()); };
  const std::vector<Case> cases = {
      {"home shown", stay, stay},
      {"a practice set above home",
       [](AppRouter& r) { r.push(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=c1")); }, pop},
      {"the login page above home", [](AppRouter& r) { r.push(QStringLiteral("/login")); }, pop},
      {"another tab", [](AppRouter& r) { r.goBranch(5); }, [](AppRouter& r) { r.goBranch(1); }},
  };
  // Delivers the queued events in a fixed number of rounds and waits for no condition, so the
  // checks after it can also show that nothing happened.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    router->go(QStringLiteral("/home"));
    ASSERT_EQ(router->visiblePage().page, QStringLiteral("HomePage"));
    auto found = std::make_shared<std::function<void(const QString&)>>();
    // Built here and not with `openHome`, whose check drops the `open` callback. This one keeps
    // it, and the test decides when an update is "found".
    HomePageModel home(container, router.get(),
                       [found](QObject*, std::function<void(const QString&)> open, QString) -> QCoro::Task<> {
                         *found = std::move(open);
                         co_return;
                       });
    // Home must have handed over its callback before the test leaves it; calling an empty
    // std::function would throw.
    ASSERT_TRUE(test::waitUntil([&] { return static_cast<bool>(*found); }));

    c.leaveHome(*router);
    // The whole location is kept, not just the path, so the practice page's `?name=c1` is compared
    // as well.
    const QString shownBefore = router->location();
    (*found)(QStringLiteral("/question-update"));
    settle();
    if (shownBefore == QLatin1String("/home")) {
      EXPECT_EQ(router->path(), QStringLiteral("/question-update")) << "found on home: opens at once";
    } else {
      EXPECT_EQ(router->location(), shownBefore) << "the page shown keeps the screen";
      c.backHome(*router);
      settle();
      EXPECT_EQ(router->path(), QStringLiteral("/question-update")) << "opens once home is shown";
    }
    // Takes the update page away again. If the waiting request were still stored, showing home at
    // this point would open it a second time.
    ASSERT_TRUE(router->pop());
    settle();
    EXPECT_EQ(router->path(), QStringLiteral("/home")) << "opened once, not again";
  }
}

TEST_F(HomePageModelTest, TheFilterChipSaysWhatItDid) {
  auto home = openHome();
  EXPECT_TRUE(figuresShown(*home, QStringLiteral("30/1")));
  ASSERT_FALSE(home->filterOn());
  // `waitFor` runs the returned task to its end, so the new state can be read on the next line.
  test::waitFor(home->toggleFilterNow());
  EXPECT_TRUE(home->filterOn());
  test::waitFor(home->toggleFilterNow());
  EXPECT_FALSE(home->filterOn());
  EXPECT_EQ(messages, (QStringList{QStringLiteral("已开启过滤过时题"), QStringLiteral("已关闭过滤过时题")}));
  EXPECT_EQ(failures, (QList<bool>{false, false}));
}

// The subject chooser is a part of the page: what it says is the page's message.
TEST_F(HomePageModelTest, TheSubjectChoosersWordsAreThePagesMessage) {
  auto home = openHome();
  auto* chooser = qobject_cast<SubjectSelectionDialogModel*>(home->newSubjectDialog());
  ASSERT_NE(chooser, nullptr);
  // The chooser's signal carries a text and a duration. The page's signal has the kind between
  // them, and the page fills in Info.
  QSignalSpy said(home.get(), &PageModel::message);
  emit chooser->showMessage(QStringLiteral("已切换到：中级 软件设计师"), 2000);
  ASSERT_EQ(said.size(), 1);
  EXPECT_EQ(said[0][0].toString(), QStringLiteral("已切换到：中级 软件设计师"));
  EXPECT_EQ(said[0][1].value<PageModel::MessageKind>(), PageModel::MessageKind::Info);
  EXPECT_EQ(said[0][2].toInt(), 2000);
}

TEST_F(HomePageModelTest, EntryCardsReportTheirClickAndOpenTheirPage) {
  struct Case {
    const char* key;
    const char* location;
  };
  // Two of the addresses carry the id of the current subject, kDesigner; the others are the same
  // for each subject.
  const std::vector<Case> cases{
      {"mock_exam", "/question_bank/mock_exam"},
      {"daily_practice", "/daily_practice"},
      {"must_study_100", "/must-study?subjectId=b2ed38d519d9404db3f88ab8e58f1fa4"},
      {"ai_practice", "/ai_practice_filter"},
      {"past_papers", "/question_bank/past_papers"},
      {"knowledge_practice", "/knowledge_point_practice"},
      {"chapter_practice", "/question_bank/subject/b2ed38d519d9404db3f88ab8e58f1fa4"},
      {"wrong_questions", "/profile/wrong_answers"},
      {"favorites", "/profile/favorites"},
      {"notes", "/profile/notes"},
      {"drafts", "/profile/drafts"},
      {"cheats", "/cheats"},
      {"practice_history", "/practice_history"},
  };
  auto home = openHome();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    sink->events.clear();
    home->activate(QString::fromLatin1(c.key));
    EXPECT_EQ(router->location(), QString::fromLatin1(c.location));
    EXPECT_TRUE(test::waitUntil([&] { return !sink->events.empty(); }));
    // The wait above ends at the first event, and this makes sure that the click was not reported
    // twice.
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events.front().name, QStringLiteral("home_action_click"));
    const AnalyticsParams& params = sink->events.front().params;
    // `find` gives a pointer that is null for a missing key, so both are asserted before they are
    // dereferenced below.
    ASSERT_TRUE(params.find(QStringLiteral("action_key")) && params.find(QStringLiteral("subject_id")));
    EXPECT_EQ(params.find(QStringLiteral("action_key"))->toString(), QString::fromLatin1(c.key));
    EXPECT_EQ(params.find(QStringLiteral("subject_id"))->toString(), kDesigner.id);
    // Removes the opened page, so that the next card is activated from home again.
    router->pop();
  }
  // The course card reports nothing.
  sink->events.clear();
  home->activate(QStringLiteral("study_journey"));
  EXPECT_EQ(router->location(), QStringLiteral("/study-journey"));
  // Reports can arrive after the click, so the event loop gets a turn before the sink is taken to
  // be empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sink->events.empty());
}

TEST_F(HomePageModelTest, WithoutASubjectTheSubjectCardsAnswerWithAHint) {
  // Signed in on purpose: "mock_exam_web" also asks for a sign-in, and here only the missing
  // subject may be the reason for the hint.
  signIn();
  subject->set(std::nullopt);
  auto home = openHome();
  home->activate(QStringLiteral("chapter_practice"));
  home->activate(QStringLiteral("mock_exam_web"));
  // With nothing to pop, neither click has put a page above home.
  EXPECT_FALSE(router->canPop());
  EXPECT_EQ(messages, (QStringList{QStringLiteral("请先选择科目"), QStringLiteral("请先选择科目")}));
}

TEST_F(HomePageModelTest, SignedOutTheHostedMockExamAsksForASignIn) {
  restoredUser();  // nobody signed in
  auto home = openHome();
  home->activate(QStringLiteral("mock_exam_web"));
  EXPECT_EQ(messages, QStringList{QStringLiteral("请先登录")});
  EXPECT_EQ(router->path(), QStringLiteral("/login"));
}

TEST_F(HomePageModelTest, SignedInTheHostedMockExamOpensForTheUserAndSubject) {
  signIn();
  auto home = openHome();
  home->activate(QStringLiteral("mock_exam_web"));
  EXPECT_EQ(router->path(), QStringLiteral("/webview-horizontal"));
  const QVariantMap args = router->visiblePage().arguments;
  const QUrl address(args.value(QStringLiteral("url")).toString());
  EXPECT_EQ(address.host(), QStringLiteral("exam.pellbrook.example.com"));
  // The parameters stand inside the fragment, after `#/login?`, where `QUrl::query()` would not
  // find them. For the fragment "/login?subjectId=s1&userId=u1" the section after the first "?" is
  // "subjectId=s1&userId=u1".
  const QUrlQuery query(address.fragment().section(QLatin1Char('?'), 1));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("userId")), QStringLiteral("u1"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subjectId")), kDesigner.id);
}

TEST(HomeEntries, WhichCardsASubjectShows) {
  // Flattens each section to one line, "title: card,card", so a single comparison covers the
  // sections, their cards and the order of both.
  const auto titles = [](const std::optional<Subject>& subject) {
    QStringList out;
    for (const auto& section : homeEntrySections(subject)) {
      QStringList cards;
      for (const auto& card : section.cards) cards << card.title;
      out << section.title + QStringLiteral(": ") + cards.join(QLatin1Char(','));
    }
    return out;
  };
  const QString review = QStringLiteral("错题复习: 我的错题,我的收藏,我的笔记,我的草稿纸");
  // Without a subject two cards are absent: 必背100题 in the first section and the course card that
  // opens the last one.
  EXPECT_EQ(titles(std::nullopt),
            (QStringList{QStringLiteral("智能练题: 模拟考试,每日打卡,AI练题,历年真题,考点练题,章节练题,模拟机考"), review,
                         QStringLiteral("学习资源: 秘籍,练题记录")}));
  EXPECT_EQ(titles(kDesigner),
            (QStringList{QStringLiteral("智能练题: 模拟考试,每日打卡,必背100题,AI练题,历年真题,考点练题,章节练题,模拟机考"),
                         review, QStringLiteral("学习资源: 软设案例实战,秘籍,练题记录")}));
  EXPECT_EQ(titles(kIntegration).last(), QStringLiteral("学习资源: 动画学习,秘籍,练题记录"));
  // The same name with another id is not the course's subject.
  EXPECT_EQ(titles(Subject{QStringLiteral("other"), kDesigner.name, 1}).last(), QStringLiteral("学习资源: 秘籍,练题记录"));
}

TEST(HomeEntries, BadgesBarsAndAddresses) {
  struct Badge {
    int count;
    const char* text;
  };
  // 99 is the largest count shown as it is, and 100 already reads "99+". Zero and negative counts
  // give an empty text.
  for (const Badge& b : std::vector<Badge>{{0, ""}, {-1, ""}, {7, "7"}, {99, "99"}, {100, "99+"}, {250, "99+"}}) {
    EXPECT_EQ(unreadBadgeText(b.count), QString::fromLatin1(b.text)) << b.count;
  }
  // 30 of 20 would be 1.5 and is capped at 1.0; a total of zero gives 0.0 instead of a division by
  // zero.
  EXPECT_DOUBLE_EQ(progressFraction(30, 20), 1.0);
  EXPECT_DOUBLE_EQ(progressFraction(5, 0), 0.0);
  EXPECT_DOUBLE_EQ(progressFraction(1, 4), 0.25);
  // Null and blank ids share one scope, and other ids are trimmed, so " u9 " and "u9" mean the
  // same user.
  EXPECT_EQ(animatedLearningScope(QStringLiteral("  ")), QStringLiteral("anonymous"));
  EXPECT_EQ(animatedLearningScope(std::nullopt), QStringLiteral("anonymous"));
  EXPECT_EQ(animatedLearningScope(QStringLiteral(" u9 ")), QStringLiteral("u9"));
  // An id cannot add parameters of its own to the address.
  const QString address = legacyMockExamAddress(QStringLiteral("s1&userId=x"), QStringLiteral("u 1"), 42);
  // Unescaped, "s1&userId=x" would end the subject id at "s1" and add a second userId. As written,
  // "&" becomes %26, "=" becomes %3D and the space in "u 1" becomes %20.
  EXPECT_TRUE(address.endsWith(QStringLiteral("/index.html#/login?subjectId=s1%26userId%3Dx&userId=u%201&t=42")))
      << address.toStdString();
}

}  // namespace
}  // namespace pellbrook
