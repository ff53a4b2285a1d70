/*
 * Tests the three mock exam pages: the entry page with its history, the answering page for a drawn
 * paper, and the result page. They share one fixture with a question bank, a user database, a
 * router and a test server whose replies are fields that tests assign before opening a page.
 * openEntry, openPractice and openResult each build a model, collect its messages in `snackBars`
 * and wait for its first load. An exam left unfinished passes from the answering page to the entry
 * page through the user database, and a finished one reaches the server through `uploads`.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/errors/app_error.h"
#include "core/platform/clipboard.h"
#include "core/platform/qml_engine_setup.h"
#include "support/api_service.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/session/auth_state_provider.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/mock_exam/mock_exam_page_model.h"
#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"
#include "ui/pages/mock_exam/mock_exam_result_page_model.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {
namespace mock_exam_pages_test {

using test::RecordedRequest;
using test::ScriptedReply;

// The key spelling is mixed on purpose of the data: `Id`, `StartTime` and `Score` start with a
// capital while `objectName` does not, and the history tests expect all of them to be read.
Json historyRecord(const char* id, const char* title, const char* start, const char* score = "2/70") {
  return Json{{"Id", id}, {"objectName", title}, {"StartTime", start}, {"Score", score}, {"SubjectId", "s1"}};
}

// A result of 1 is right and 0 is wrong; 2 is used for an essay answer, which the result page
// counts as not right.
Json resultAnswer(const char* questionId, int result, const char* content = "A") {
  return Json{{"questionId", questionId}, {"content", content}, {"result", result}, {"subjectId", "s1"}};
}

const QString kHistory = QStringLiteral("/v1/exams/exam/history");

// No `code` and `msg`: the reply reaches the page as the server sent it.
ScriptedReply bare(const Json& json) {
  ScriptedReply r;
  r.json = json;
  return r;
}

// Tests steer it through its reply fields, read anew at each request, and drive the entry page's
// route themselves through entryRoute.
class MockExamPagesTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    const QString bank = dir.filePath(QStringLiteral("question.db"));
    // The three questions of subject s1 make up the drawn paper, hence the totals of 3 in the
    // tests. Of the others, w2 has options that cannot be parsed and w3 has an empty analysis and
    // three right keys, which the review cards must cope with.
    test::writeQuestionBank(bank, QStringLiteral(R"SQL(
      INSERT INTO Question (id, title, content, type, rightanswer, knowledgepointid, chapterid, subjectid, orderNum) VALUES
        ('q1', '一', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 'B', 'k1', 'c1', 's1', 1),
        ('q2', '5LqM', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"},{"key":"C","content":"丙"}]', 0, 'AC', 'k1', 'c1', 's1', 2),
        ('q3', '三', '[{"key":"A","content":"甲"}]', 0, 'A', 'k1', 'c1', 's1', 3);
      -- Questions a result reviews; of another subject, so no paper draws them.
      INSERT INTO Question (id, title, content, type, rightanswer, parse, subjectid, orderNum) VALUES
        ('w1', '<p>错一</p>', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 'B', '因为乙', 's9', 1),
        ('w2', '<p>错二</p>', '{broken', 0, 'A', NULL, 's9', 2),
        ('w3', '<p>错三</p>', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"},{"key":"D","content":"丁"}]', 0, 'ABD', '', 's9', 3);
    )SQL"));
    // Both databases are opened before the overrides are built, because the practice services are
    // created over them. The user database starts absent and gets its tables from prepareSchema.
    questionDb = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadWrite));
    userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                                SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
    ApiClient* c = client.get();
    // The practice services over the client and the two databases.
    std::vector<state::Override> overrides = test::practiceServiceOverrides(c, questionDb, userDb);
    // The temporary list lives until the loop ends, so its elements can be moved out one by one.
    // They are added to the practice services' overrides, not put in their place.
    for (auto& o : std::vector<state::Override>{
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
        }),
        state::overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard)),
        currentUserWithoutAnalytics(),
        fixedUserDataOwner(QStringLiteral("u1"))}) {
      overrides.push_back(std::move(o));
    }
    // Copied before the next statement moves `overrides` away. A test that needs one more override
    // builds a new container from this copy.
    baseOverrides = overrides;
    container = std::make_shared<state::Container>(std::move(overrides));
    // Failure, rows and delay are read when the request arrives, so a test can change them between
    // a first load and a retry.
    server->on("GET", "/v1/exams/exam/history", [this](const RecordedRequest&) {
      return (historyDown ? ScriptedReply::plain(Json{{"error", "down"}}, 503) : ScriptedReply::ok(history))
          .delayed(historyDelayMs);
    });
    server->on("POST", "/v1/exams/exam/delete", [this](const RecordedRequest&) { return deleteReply; });
    // Recorded before the delay and whatever the reply, so a refused hand-in counts as an upload
    // as well.
    server->on("POST", "/v1/exams/save-optimized", [this](const RecordedRequest& r) {
      uploads.push_back(r.body);
      return saveReply.delayed(saveDelayMs);
    });
    server->on("GET", "/v1/exams/detail-optimized/:examId", [this](const RecordedRequest&) { return resultReply; });
  }

  // The models close first, since closing one may queue a last write. The empty job then waits its
  // turn in the user database, and only after that are the container and the databases released.
  void TearDown() override {
    entry.reset();
    entryRoute.reset();
    practice.reset();
    result.reset();
    // What a page left to write (the time spent, kept as it closes) lands before the files go.
    test::waitFor(userDb->run([](SqliteConnection&) {}));
    router.dispose();
    container->dispose();
    questionDb.reset();
    userDb.reset();
    ApiTestFixture::TearDown();
  }

  // Takes any of the page models. The connection ends with the model, while `snackBars` outlives
  // it and keeps what was said.
  template <class Model>
  void collectMessages(Model& model) {
    QObject::connect(&model, &PageModel::message, [this](const QString& text) { snackBars << text; });
  }

  // With records on the server this waits until rows are shown. With none it waits only for a
  // history request to have been made, so the status can still be "loading" on return, and tests
  // that need "empty" wait for it themselves.
  MockExamPageModel& openEntry() {
    entry = std::make_unique<MockExamPageModel>(container, &router);
    // The entry page's place in its navigator, which the test drives.
    entryRoute = std::make_unique<RouteLifecycle>();
    entry->setRoute(entryRoute.get());
    entryRoute->markEntered();
    collectMessages(*entry);
    // Every test history holds at least one mock exam, or none at all.
    const bool some = !history.empty();
    EXPECT_TRUE(test::waitUntil([&] { return some ? !entry->history().isEmpty() : server->requestCount(kHistory) > 0; }));
    return *entry;
  }

  // Without an id the page works on a newly drawn paper; with one it continues the exam kept under
  // that id. The router is not moved here, so a test that cares about the location does that
  // itself.
  MockExamPracticePageModel& openPractice(const QString& examId = {}) {
    practice = std::make_unique<MockExamPracticePageModel>(container, &router, examId);
    collectMessages(*practice);
    EXPECT_TRUE(test::waitUntil([&] { return practice->ready() && practice->status() != "loading"; }));
    return *practice;
  }

  // The page is opened for e1 each time; what it shows is decided by resultReply, which the server
  // gives for any exam id.
  MockExamResultPageModel& openResult() {
    result = std::make_unique<MockExamResultPageModel>(container, &router, QStringLiteral("e1"));
    collectMessages(*result);
    EXPECT_TRUE(test::waitUntil([&] { return result->status() != QLatin1String("loading"); }));
    return *result;
  }

  // Where question `id` stands on the paper shown (a drawn paper is shuffled).
  int rowOf(const QString& id) const { return practice->questionRows()->indexOfKey(id); }

  QStringList historyIds() const {
    QStringList ids;
    for (const QVariant& row : entry->history()) ids << row.toMap().value("id").toString();
    return ids;
  }

  std::vector<state::Override> baseOverrides;
  std::shared_ptr<test::RecordingClipboard> clipboard = std::make_shared<test::RecordingClipboard>();
  std::shared_ptr<SqliteDatabase> questionDb;
  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<state::Container> container;
  // Starts on the entry page. Tests that open the answering page directly therefore see this
  // location until a hand-in succeeds.
  AppRouter router{buildRouteTable(), QStringLiteral("/question_bank/mock_exam")};
  std::unique_ptr<RouteLifecycle> entryRoute;
  std::unique_ptr<MockExamPageModel> entry;
  std::unique_ptr<MockExamPracticePageModel> practice;
  std::unique_ptr<MockExamResultPageModel> result;
  Json history = Json::array();
  bool historyDown = false;  // the history request fails
  int historyDelayMs = 0;
  // A default reply that succeeds, as for the save and the result below, so a test sets only the
  // reply it is about.
  ScriptedReply deleteReply = ScriptedReply::ok(Json::object());
  ScriptedReply saveReply = ScriptedReply::ok(Json::object());
  ScriptedReply resultReply = ScriptedReply::ok(Json{{"exam", {{"id", "e1"}}}, {"answers", Json::array()}});
  int saveDelayMs = 0;
  std::vector<Json> uploads;
  QStringList snackBars;
};

TEST_F(MockExamPagesTest, TheHistoryListsOnlyMockExamsNewestFirst) {
  // b is a chapter practice and d has no title, so both are dropped although they are the newest.
  // The other three are not given in date order, which shows that the list sorts them: c of 3
  // January, a of the 2nd, e of the 1st.
  history = Json::array({historyRecord("a", "模拟考试V2", "2026-01-02T08:00:00"),
                         historyRecord("b", "章节练习", "2026-01-05T08:00:00"),
                         historyRecord("c", "模拟考试", "2026-01-03T09:30:00", "5/75"),
                         historyRecord("d", "", "2026-01-04T08:00:00"),
                         historyRecord("e", "模拟考试V2", "2026-01-01T08:00:00")});
  auto& page = openEntry();
  EXPECT_EQ(historyIds(), (QStringList{"c", "a", "e"}));
  const QVariantMap newest = page.history().first().toMap();
  EXPECT_EQ(newest.value("title"), "模拟考试");
  EXPECT_EQ(page.history()[1].toMap().value("title"), "模拟考试") << "V2 taken out";
  EXPECT_EQ(newest.value("time"), QDateTime(QDate(2026, 1, 3), QTime(9, 30)).toString("MM月dd日 HH:mm"));
  EXPECT_EQ(newest.value("progress"), "进度 5/75");
  EXPECT_EQ(page.subjectName(), "中级 软件设计师");
}

// The entry page as QML makes its model before the model has found its
// container: with a subject chosen, "请先选择科目" is not shown even then, and
// the page's column is.
TEST_F(MockExamPagesTest, TheEntryPageNeverSaysNoSubjectWhileOneIsChosen) {
  PageScope scope(container, &router);
  QQmlEngine engine;
  configureQmlEngine(engine);
  // The scope is put in the root context before the page is created, because that is where the
  // page's model finds its container and router.
  PageScope::install(engine.rootContext(), &scope);
  QQmlComponent component(&engine);
  component.setData("import Pellbrook\nMockExamPage { width: 800; height: 600 }", QUrl());
  // Creating the component runs no event loop, so the visibility checks that follow see the page
  // in its very first state.
  std::unique_ptr<QObject> page(component.create());
  ASSERT_TRUE(page) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickItem*>(page.get());
  QQuickItem* noSubject = test::findQuickItem(root, QStringLiteral("noSubjectText"));
  QQuickItem* column = test::findQuickItem(root, QStringLiteral("mockExamColumn"));
  ASSERT_TRUE(noSubject && column);
  // As made, before any event ran: what the first frame would draw.
  EXPECT_FALSE(noSubject->isVisible());
  EXPECT_TRUE(column->isVisible());
  // Once the model has found its container and asked for the history, the text must still be
  // hidden.
  EXPECT_TRUE(test::waitUntil([&] { return server->requestCount(kHistory) > 0; }));
  EXPECT_FALSE(noSubject->isVisible());
}

TEST_F(MockExamPagesTest, ADeletionSaysHowItWent) {
  // A reply with a code but no message, for the case in which the page has to find its own words.
  ScriptedReply noWords;
  noWords.json = Json{{"code", 3}};
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString snackBar;
    bool gone;
  };
  const Case cases[] = {
      {"deleted", ScriptedReply::ok(Json::object()), QStringLiteral("已删除考试记录"), true},
      {"refused in the server's words", ScriptedReply::refuse(QStringLiteral("记录正在使用")),
       QStringLiteral("记录正在使用"), false},
      {"refused without words", noWords, QStringLiteral("删除失败"), false},
      {"the request failed", ScriptedReply::plain(Json{{"error", "down"}}, 503),
       QStringLiteral("删除失败: 服务暂时不可用，请稍后重试"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history = Json::array({historyRecord("a", "模拟考试V2", "2026-01-02T08:00:00")});
    // The container is shared by all cases, so the history kept from the previous one must be
    // dropped or the page would show old records.
    container->invalidate(examHistoryBySubjectProvider(QStringLiteral("s1")));
    deleteReply = c.reply;
    snackBars.clear();
    auto& page = openEntry();
    ASSERT_EQ(historyIds(), QStringList{"a"});
    // Set before the confirmation, because the deletion makes the page read the list again and the
    // server must then answer without the record.
    if (c.gone) history = Json::array();
    page.askDelete("a");
    EXPECT_TRUE(page.deleteConfirmationOpen());
    page.confirmDelete();
    ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
    EXPECT_EQ(snackBars, QStringList{c.snackBar});
    if (c.gone) {
      EXPECT_TRUE(test::waitUntil([&] { return historyIds().isEmpty(); })) << "read again after the deletion";
    } else {
      // A refused or failed deletion must leave the record in the list.
      EXPECT_EQ(historyIds(), QStringList{"a"});
    }
  }
}

// The records show their load as the page's status: a spinner, why they
// failed with "重试" (which asks the server again), none, or the rows.
TEST_F(MockExamPagesTest, TheHistoryShowsItsLoadItsFailureWithRetryAndWhenThereIsNone) {
  historyDelayMs = 300;
  historyDown = true;
  // Built by hand because openEntry() would wait for rows or for a request, and this test looks at
  // the states in between. The 300 ms delay holds "loading" long enough to be seen.
  entry = std::make_unique<MockExamPageModel>(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kHistory) == 1; }));
  EXPECT_EQ(entry->status(), "loading");
  ASSERT_TRUE(test::waitUntil([&] { return entry->status() != "loading"; }));
  EXPECT_EQ(entry->status(), "error") << "not 暂无考试记录";
  EXPECT_EQ(entry->errorText(), "服务暂时不可用，请稍后重试");

  historyDown = false;
  history = Json::array({historyRecord("a", "模拟考试V2", "2026-01-02T08:00:00")});
  entry->retry();
  // The status turns to "loading" within the call to retry(), before the server has answered.
  EXPECT_EQ(entry->status(), "loading");
  ASSERT_TRUE(test::waitUntil([&] { return entry->status() != "loading"; }));
  EXPECT_EQ(entry->status(), "ready");
  EXPECT_EQ(historyIds(), QStringList{"a"});
  EXPECT_EQ(server->requestCount(kHistory), 2) << "the retry asked the server again";

  history = Json::array();
  historyDelayMs = 0;
  // The record from the retry is still kept by the provider; without this the new page could show
  // it instead of the empty list.
  container->invalidate(examHistoryBySubjectProvider(QStringLiteral("s1")));
  openEntry();
  // openEntry() does not wait here: its condition for an empty history is any earlier request, and
  // two were already made.
  ASSERT_TRUE(test::waitUntil([&] { return entry->status() != "loading"; }));
  EXPECT_EQ(entry->status(), "empty");
}

// Back from an exam the list is read once, when the page shows again.
TEST_F(MockExamPagesTest, ComingBackFromAnExamReadsTheListOnce) {
  auto& page = openEntry();
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == "empty"; }));
  page.startExam();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  // Attached only after the exam has started, so that changes from the first load or from leaving
  // the page are not counted.
  QSignalSpy shown(&page, &MockExamPageModel::changed);
  router.pop();
  // No navigator runs in this test, so the test itself tells the route that its page is showing
  // again.
  entryRoute->markEntered();  // the answering page came off
  ASSERT_TRUE(test::waitUntil([&] { return shown.count() > 0; }));
  QTest::qWait(100);  // room for a second read, were one started
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(MockExamPagesTest, StartingAnExamAssemblesANewPaperEachTime) {
  auto& page = openEntry();
  // The session under the empty id is the one for a drawn paper. Reading it before and after shows
  // that startExam() put a different session in its place, so old answers cannot turn up in a new
  // exam.
  auto before = container->read(mockExamSessionProvider(QString()));
  page.startExam();
  EXPECT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  EXPECT_NE(container->read(mockExamSessionProvider(QString())), before);
}

TEST_F(MockExamPagesTest, TheAnsweringPageCountsTheClockAndThePapersAnswers) {
  auto& page = openPractice();
  ASSERT_EQ(page.questions().size(), 3);
  // The drawn paper is shuffled, so the row is looked up by id; a fixed index would fail on some
  // runs.
  const int q2 = rowOf("q2");
  const QVariantMap second = page.questions()[q2].toMap();
  EXPECT_EQ(second.value("title"), "二") << "titles decoded";
  EXPECT_EQ(second.value("typeLabel"), "选择题");
  // q2 has the right answer AC, and more than one right key makes it a question that takes
  // several.
  EXPECT_TRUE(second.value("severalKeys").toBool());
  EXPECT_EQ(page.countsText(), "已答: 0  未答: 3");
  EXPECT_EQ(page.progressText(), "0%");

  QSignalSpy strip(&page, &MockExamPracticePageModel::stripScrollRequested);
  page.selectAnswer("q2", "C");
  page.selectAnswer("q2", "A");
  // Each choice asks the strip to scroll to the question's row, also when a second key is added to
  // the same question.
  EXPECT_EQ(strip.size(), 2);
  EXPECT_EQ(strip.last().at(0).toInt(), q2);
  QStringList chosen;
  for (const QVariant& option : page.questions()[q2].toMap().value("options").toList()) {
    if (option.toMap().value("chosen").toBool()) chosen << option.toMap().value("key").toString();
  }
  // Sorted so that the check does not depend on the order in which the options are listed.
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (QStringList{"A", "C"}));
  EXPECT_EQ(page.countsText(), "已答: 1  未答: 2");
  // One of three questions is 33.3%, shown without decimals. The two keys chosen for q2 count as
  // one answered question.
  EXPECT_EQ(page.progressText(), "33%");
  EXPECT_EQ(page.currentIndex(), q2);

  // 3725 seconds are 3600 + 120 + 5, one hour, two minutes and five seconds.
  for (int i = 0; i < 3725; ++i) page.tick();
  EXPECT_EQ(page.elapsedText(), "01:02:05");
  EXPECT_EQ(page.confirmLines(), (QStringList{"已答题: 1", "未答题: 2", "用时: 01:02:05"}));
}

TEST_F(MockExamPagesTest, AFailedHandInKeepsThePageAndItsAnswers) {
  auto& page = openPractice();
  page.selectAnswer("q1", "B");
  saveReply = ScriptedReply::refuse(QStringLiteral("考试记录保存失败"));
  page.askSubmit();
  page.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars, QStringList{"提交失败: 考试记录保存失败"});
  EXPECT_FALSE(page.submitting());
  // The router never left its starting location, so an unchanged path means that the failed
  // hand-in opened no result page.
  EXPECT_EQ(router.location(), "/question_bank/mock_exam");
  EXPECT_EQ(page.countsText(), "已答: 1  未答: 2");

  saveReply = ScriptedReply::ok(Json::object());
  // Holds the second hand-in open for 300 ms, so that the calls to askSubmit() and confirmSubmit()
  // below fall into the time it runs.
  saveDelayMs = 300;
  QSignalSpy asked(&page, &MockExamPracticePageModel::submitConfirmationRequested);
  page.confirmSubmit();
  EXPECT_TRUE(page.submitting());
  page.askSubmit();
  page.confirmSubmit();
  EXPECT_EQ(asked.size(), 0) << "no second confirmation while the hand-in runs";
  // The id of the refused first attempt. The result page is expected under this id, which ties the
  // retry to the same exam.
  const QString examId = toQString(uploads[0]["examId"].get<std::string>());
  EXPECT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/result/" + examId; }));
  EXPECT_EQ(uploads.size(), 2u) << "one hand-in per confirmation";
  EXPECT_EQ(uploads[1]["examId"], uploads[0]["examId"]) << "the retry goes under the same id";
}

TEST_F(MockExamPagesTest, AHandInEndsTheForcedLogoutThatWaitedForIt) {
  auto& page = openPractice();
  auto auth = container->read(authStateProvider);
  EXPECT_FALSE(page.logoutBannerShown());
  // The logout does not interrupt the exam: the page shows the banner with its reason and remains
  // usable until the hand-in.
  auth->enterWillLogout(QStringLiteral("kicked"));
  EXPECT_TRUE(page.logoutBannerShown());
  EXPECT_EQ(page.logoutReason(), "kicked");
  page.confirmSubmit();
  EXPECT_TRUE(test::waitUntil([&] { return router.location().startsWith("/question_bank/mock_exam/result/"); }));
  // The state goes back to normal only after the hand-in, so it is awaited separately from the
  // navigation.
  EXPECT_TRUE(test::waitUntil([&] { return auth->state().status == AuthStatus::normal; }));
  EXPECT_FALSE(page.logoutBannerShown());
}

TEST_F(MockExamPagesTest, TheResultShowsTheAnswersFiguresOrWhyItCannot) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString status;
    QString errorText;
  };
  // The server's words are used when a refusal has them. The string "true" does not count as
  // success, and a successful reply without an exam is an error too, so the page cannot show
  // figures for an exam it was not given.
  const Case cases[] = {
      {"loaded", ScriptedReply::ok(Json{{"exam", {{"id", "e1"}}}, {"answers", Json::array()}}), "ready", ""},
      {"refused in the server's words", ScriptedReply::refuse(QStringLiteral("考试记录不存在")), "error",
       "考试记录不存在"},
      {"success is not the boolean true", bare(Json{{"success", "true"}, {"exam", Json::object()}}), "error",
       "加载失败"},
      {"no exam in the reply", ScriptedReply::ok(Json{{"answers", Json::array()}}), "error",
       "考试结果加载失败，请稍后重试"},
      {"the request failed", ScriptedReply::plain(Json{{"error", "down"}}, 503), "error", "服务暂时不可用，请稍后重试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resultReply = c.reply;
    auto& page = openResult();
    EXPECT_EQ(page.status(), c.status);
    EXPECT_EQ(page.errorText(), c.errorText);
  }
}

TEST_F(MockExamPagesTest, TheResultCountsTheAnswersAndSharesTheScore) {
  resultReply = ScriptedReply::ok(
      Json{{"exam", {{"id", "e1"}}},
           {"answers", Json::array({resultAnswer("q1", 1), resultAnswer("q2", 0), resultAnswer("q3", 2),
                                    resultAnswer("q4", 1), resultAnswer("q5", 1)})}});
  auto& page = openResult();
  EXPECT_EQ(page.total(), 5);
  EXPECT_EQ(page.correct(), 3);
  EXPECT_EQ(page.wrong(), 2) << "an essay answer is not right";
  EXPECT_EQ(page.accuracyText(), "60%");
  EXPECT_EQ(page.ringColor(), AppTheme::instance().data().examBandGood);
  QStringList states;
  for (const QVariant& tile : page.tiles()) states << tile.toMap().value("state").toString();
  EXPECT_EQ(states, (QStringList{"right", "wrong", "wrong", "right", "right"})) << "an essay answer is drawn as not right";
  page.share();
  // The shared text has one decimal, 60.0%, while the page shows 60%. One message on the page
  // confirms the copy.
  EXPECT_EQ(clipboard->copied, QStringList{"我在模拟考试中得了3分，正确率60.0%，快来挑战我吧！"});
  EXPECT_EQ(snackBars.size(), 1);
}

TEST_F(MockExamPagesTest, ReviewingWrongAnswersSaysWhenThereAreNone) {
  struct Case {
    const char* what;
    Json answers;
    QString snackBar;
  };
  // Having no wrong answers has two causes that need different words: nothing was answered, or all
  // of it was right.
  const Case cases[] = {
      {"nothing answered", Json::array(), QStringLiteral("本次考试没有作答记录")},
      {"all right", Json::array({resultAnswer("q1", 1)}), QStringLiteral("全部答对，没有错题！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resultReply = ScriptedReply::ok(Json{{"exam", {{"id", "e1"}}}, {"answers", c.answers}});
    snackBars.clear();
    openResult().reviewWrong();
    EXPECT_EQ(snackBars, QStringList{c.snackBar});
  }
}

TEST_F(MockExamPagesTest, ATileOpensItsQuestionOrSaysItIsMissing) {
  resultReply = ScriptedReply::ok(Json{
      {"exam", {{"id", "e1"}}},
      {"answers", Json::array({resultAnswer("q9", 0), resultAnswer("w1", 1, "B"), resultAnswer("w1", 0, "A")})}});
  auto& page = openResult();
  QSignalSpy opened(&page, &MockExamResultPageModel::questionDetailOpened);

  page.openAnswer(0);
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars, QStringList{"题目不存在"});
  EXPECT_EQ(opened.size(), 0) << "no dialog for a question the bank lacks";

  struct Case {
    int tile;
    QString heading;
    QString myAnswer;
    QStringList marks;
  };
  // The right key B is marked in both cases. Key A is marked only when it was the wrong choice,
  // and an option that is neither chosen nor right has an empty mark.
  const Case cases[] = {
      {1, "第2题", "B", {"", "check_circle"}},
      {2, "第3题", "A", {"cancel", "check_circle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    page.openAnswer(c.tile);
    // Tile 0 opened nothing, so the number of opened dialogs equals the tile number: one after
    // tile 1, two after tile 2.
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == c.tile; }));
    const QVariantMap card = page.detailCard();
    EXPECT_EQ(card.value("heading"), c.heading);
    EXPECT_EQ(card.value("titleHtml"), "<p>错一</p>");
    EXPECT_EQ(card.value("myAnswer"), c.myAnswer);
    EXPECT_EQ(card.value("rightAnswer"), "B");
    EXPECT_EQ(card.value("analysisHtml"), "因为乙");
    QStringList marks;
    for (const QVariant& o : card.value("options").toList()) marks << o.toMap().value("mark").toString();
    EXPECT_EQ(marks, c.marks);
  }
  // Still just the message about the missing question; opening the two cards said nothing.
  EXPECT_EQ(snackBars.size(), 1);
}

TEST_F(MockExamPagesTest, TheWrongQuestionsAreNumberedInOrderAndOneIsPractised) {
  resultReply = ScriptedReply::ok(Json{
      {"exam", {{"id", "e1"}}},
      {"answers", Json::array({resultAnswer("q1", 1, "B"), resultAnswer("w3", 0, "AB"), resultAnswer("q404", 0),
                               resultAnswer("w2", 0), resultAnswer("w1", 0)})}});
  auto& page = openResult();
  QSignalSpy opened(&page, &MockExamResultPageModel::wrongQuestionsOpened);
  QSignalSpy closed(&page, &MockExamResultPageModel::wrongQuestionsClosed);
  page.reviewWrong();
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(page.wrongTitle(), "错题详情 (4道)");
  // A database that answers at once may have finished the lookup already.
  EXPECT_TRUE(page.wrongLoading() || !page.wrongCards().isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return !page.wrongLoading(); }));
  EXPECT_EQ(page.wrongError(), "");
  const QVariantList cards = page.wrongCards();
  ASSERT_EQ(cards.size(), 4);
  EXPECT_EQ(cards[0].toMap().value("heading"), "第1题") << "numbered from 1 whatever the tile";
  EXPECT_EQ(cards[0].toMap().value("analysisHtml"), "") << "an empty analysis is left out";
  QStringList marks;
  for (const QVariant& o : cards[0].toMap().value("options").toList()) marks << o.toMap().value("mark").toString();
  // Only A and B were chosen, yet the missed D is marked as right too.
  EXPECT_EQ(marks, (QStringList{"check_circle", "check_circle", "check_circle"})) << "every right key of several";
  EXPECT_TRUE(cards[1].toMap().value("missing").toBool());
  EXPECT_EQ(cards[1].toMap().value("line"), "题目不存在（编号：q404）");
  EXPECT_EQ(cards[2].toMap().value("heading"), "第3题");
  // The first 8 characters are the prefix up to and including the space after the colon. The
  // reason that follows is left unchecked.
  EXPECT_EQ(cards[2].toMap().value("optionsError").toString().left(8), "选项加载失败: ");
  EXPECT_EQ(cards[2].toMap().value("titleHtml"), "<p>错二</p>") << "the rest of the card stays";
  EXPECT_EQ(cards[3].toMap().value("heading"), "第4题");

  // The index counts the cards, not the tiles: 1 is the missing q404 and 3 is w1. Only the second
  // closes the dialog and opens a practice session.
  page.practiseWrong(1);
  EXPECT_EQ(closed.size(), 0) << "a missing question has nothing to practise";
  page.practiseWrong(3);
  EXPECT_EQ(closed.size(), 1);
  ASSERT_EQ(router.path(), "/practice_session");
  const auto shown = router.visiblePage();
  EXPECT_EQ(shown.arguments.value("title"), "错题练习");
  EXPECT_EQ(shown.arguments.value("subjectId"), "s1");
  EXPECT_EQ(shown.arguments.value("action"), "practice_session");
  // The session gets just the one chosen question, not all the wrong ones.
  EXPECT_EQ(shown.arguments.value("selection").toMap().value("questionIds").toStringList(), QStringList{"w1"});
}

TEST_F(MockExamPagesTest, AFailingLookupShowsWhyInPlaceOfTheSpinner) {
  std::vector<state::Override> overrides = baseOverrides;
  overrides.push_back(questionServiceProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<std::shared_ptr<QuestionServiceSqlite>> {
        // The unreachable co_return makes this a coroutine, so the error is carried by the task
        // and reaches the page where it awaits the service.
        throw ServiceError(QStringLiteral("题库暂时无法打开"));
        co_return {};
      }));
  // Overrides are fixed when a container is built, so the one from SetUp is disposed of and
  // replaced before the page opens.
  container->dispose();
  container = std::make_shared<state::Container>(std::move(overrides));
  resultReply = ScriptedReply::ok(Json{{"exam", {{"id", "e1"}}}, {"answers", Json::array({resultAnswer("w1", 0)})}});
  auto& page = openResult();
  page.reviewWrong();
  ASSERT_TRUE(test::waitUntil([&] { return !page.wrongLoading(); }));
  // The same failure is shown in two ways: the review dialog puts the bare reason where the cards
  // would be, while opening a tile gives a message with a prefix.
  EXPECT_EQ(page.wrongError(), "题库暂时无法打开");
  EXPECT_TRUE(page.wrongCards().isEmpty());
  page.openAnswer(0);
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars, QStringList{"加载题目失败: 题库暂时无法打开"});
}

TEST_F(MockExamPagesTest, LeavingTheResultOpenedDirectlyLandsOnTheEntryPage) {
  // go() opens the result without passing the entry page, so back() needs a destination of its
  // own.
  router.go("/question_bank/mock_exam/result/e1");
  auto& page = openResult();
  page.back();
  EXPECT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam"; }));
}

// A card whose options cannot be decoded says so in their place; the other
// cards show their options.
TEST_F(MockExamPagesTest, ACardWhoseOptionsCannotBeDecodedSaysSoAndTheOthersShowTheirs) {
  auto damage = questionDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("UPDATE Question SET content = '[{\"key\":' WHERE id = 'q2'"));
  });
  // The damage has to be complete before the paper is drawn, or the page could still read the
  // intact options of q2.
  test::waitFor(std::move(damage));
  auto& page = openPractice();
  ASSERT_EQ(page.questions().size(), 3);
  for (const QVariant& card : page.questions()) {
    const QVariantMap row = card.toMap();
    SCOPED_TRACE(row.value("id").toString().toStdString());
    // The cards are shuffled, so the damaged one is recognised by its id. The checks then work
    // both ways: only q2 has an error, and only q2 is without options.
    const bool broken = row.value("id") == "q2";
    EXPECT_EQ(row.value("options").toList().isEmpty(), broken);
    EXPECT_EQ(row.value("optionsError").toString(), broken ? QStringLiteral("选项加载失败: 选项内容无法读取") : QString());
  }
}


// Leaving an exam with answers asks first; the answers stay on this machine,
// the entry page lists the exam with 继续, and continuing carries on with the
// answers and the time spent.
TEST_F(MockExamPagesTest, LeavingAnExamWithAnswersAsksFirstAndTheEntryPageOffersItToContinue) {
  auto& page = openEntry();
  EXPECT_TRUE(page.history().isEmpty());
  page.startExam();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  auto& answering = openPractice();
  QSignalSpy asked(&answering, &MockExamPracticePageModel::leaveConfirmationRequested);

  // Nothing answered yet: nothing to lose, nothing asked.
  answering.back();
  EXPECT_EQ(asked.size(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam"; }));
  // Closes the first answering page before the next exam starts; nothing was answered, so no
  // record of it is expected later.
  practice.reset();

  page.startExam();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice"; }));
  // startExam() ran again, so this is a new paper, and it is the only one the entry page should
  // list at the end.
  auto& again = openPractice();
  QSignalSpy askedAgain(&again, &MockExamPracticePageModel::leaveConfirmationRequested);
  again.selectAnswer("q1", "B");
  again.selectAnswer("q3", "A");
  // 42 seconds that must survive closing the page and reappear when the exam is continued.
  for (int i = 0; i < 42; ++i) again.tick();
  again.back();
  EXPECT_EQ(askedAgain.size(), 1);
  EXPECT_EQ(router.location(), "/question_bank/mock_exam/practice") << "asked, not left";
  EXPECT_EQ(again.leaveText(), "已答 2 题，作答已保存在本机。可稍后在“考试记录”中点“继续”接着答题。");
  again.confirmLeave();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam"; }));
  // The time spent is written as the page closes, so the model is destroyed before the entry page
  // reads its list.
  practice.reset();
  entryRoute->markEntered();  // the answering page came off

  // The server's history is still empty; the one row comes from the copy kept on this machine.
  ASSERT_TRUE(test::waitUntil([&] { return page.history().size() == 1; }));
  const QVariantMap kept = page.history().first().toMap();
  EXPECT_EQ(kept.value("title"), "模拟考试");
  EXPECT_EQ(kept.value("progress"), "进度 2/3 · 未交卷");
  EXPECT_TRUE(kept.value("notHandedIn").toBool());
  EXPECT_FALSE(kept.value("reviewable").toBool()) << "nothing on the server to review yet";
  // The fixture's clock supplies the time of the record, so the expected text can be worked out
  // exactly.
  EXPECT_EQ(kept.value("time"), clock->now().toLocalTime().toString("MM月dd日 HH:mm"));

  const QString examId = kept.value("id").toString();
  page.continueExam(examId);
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/practice?examId=" + examId; }));
  // A new model for the kept id: the two answers and the time must come from storage, since the
  // page that held them is gone.
  auto& resumed = openPractice(examId);
  EXPECT_EQ(resumed.countsText(), "已答: 2  未答: 1");
  EXPECT_EQ(resumed.elapsedText(), "00:00:42") << "the clock carries on";
  resumed.tick();
  resumed.confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/question_bank/mock_exam/result/" + examId; }));
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["examId"], toStd(examId)) << "handed in under the id it was kept under";
  // 42 seconds from before leaving plus the one tick after continuing.
  EXPECT_EQ(uploads[0]["duration"], 43);
  EXPECT_EQ(uploads[0]["answers"].size(), 2u);
}

// Answering changes the answered question's row and nothing else, so the list
// keeps its place; a square of the strip scrolls the list to its own question
// and becomes the current one.
TEST_F(MockExamPagesTest, AnAnswerChangesOnlyItsRowAndASquareShowsItsOwnQuestion) {
  auto& page = openPractice();
  RowListModel* rows = page.questionRows();
  ASSERT_EQ(rows->count(), 3);
  // The four spies on structure must stay silent. A reset or a moved row would make the list lose
  // its place, even if the contents came out the same.
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(rows, &QAbstractItemModel::rowsMoved);
  QSignalSpy changedRows(rows, &QAbstractItemModel::dataChanged);
  QSignalSpy scrolled(&page, &MockExamPracticePageModel::questionScrollRequested);

  const int q3 = rowOf("q3");
  page.selectAnswer("q3", "A");
  ASSERT_TRUE(test::waitUntil([&] { return !changedRows.isEmpty(); }));
  QTest::qWait(50);  // the kept copy lands: nothing more changes on screen
  EXPECT_EQ(reset.size() + inserted.size() + removed.size() + moved.size(), 0);
  ASSERT_EQ(changedRows.size(), 1);
  EXPECT_EQ(changedRows[0][0].value<QModelIndex>().row(), q3);
  // The first two arguments of dataChanged are the corners of the changed range; both on the same
  // row means that one row changed.
  EXPECT_EQ(changedRows[0][1].value<QModelIndex>().row(), q3);
  EXPECT_TRUE(rows->get(q3).value("answered").toBool());
  EXPECT_EQ(page.currentIndex(), q3);

  // Gives a valid row other than q3 wherever the shuffle put it: 0 leads to 1, and 2 leads back to
  // 0.
  const int other = (q3 + 1) % 3;
  page.showQuestion(other);
  ASSERT_EQ(scrolled.size(), 1);
  EXPECT_EQ(scrolled[0][0].toInt(), other) << "the list finds the question itself, whatever the cards' heights";
  EXPECT_EQ(page.currentIndex(), other);
  // The opposite direction to showQuestion(): the list reports what it shows. Answering it with a
  // scroll request would work against the user's own scrolling.
  page.questionShown(q3);
  EXPECT_EQ(page.currentIndex(), q3) << "a scroll of the user's own moves the current square";
  EXPECT_EQ(scrolled.size(), 1) << "and does not scroll the list again";
}

// The result counts every question of the paper: an unanswered one is not
// right, and the answer card numbers the tiles as the paper does.
TEST_F(MockExamPagesTest, TheResultCountsThePapersQuestionsAndNumbersTheTilesAsThePaper) {
  // The paper has 53 questions and only 4 answers, sent out of order. q1 is wrong and q2, q3 and
  // q53 are right, which leaves 49 unanswered and 50 that are not right.
  QStringList paper;
  for (int i = 1; i <= 53; ++i) paper << QStringLiteral("q%1").arg(i);
  paper[3] = QStringLiteral("w1");  // left unanswered, and in the bank
  resultReply = ScriptedReply::ok(Json{
      {"exam", {{"id", "e1"}, {"DoSeri", toStd(paper.join(','))}, {"totalQuestions", 53}, {"SubjectId", "s1"}}},
      {"answers", Json::array({resultAnswer("q53", 1, "A"), resultAnswer("q2", 1, "B"), resultAnswer("q1", 0, "A"),
                               resultAnswer("q3", 1, "A")})}});
  auto& page = openResult();
  EXPECT_EQ(page.total(), 53);
  EXPECT_EQ(page.correct(), 3);
  EXPECT_EQ(page.wrong(), 50);
  EXPECT_EQ(page.unansweredText(), "其中 49 题未作答");
  // 3 of 53 is 5.66%, rounded to 6%. Measured against the 4 answers alone it would be 75%.
  EXPECT_EQ(page.accuracyText(), "6%");
  const QVariantList tiles = page.tiles();
  ASSERT_EQ(tiles.size(), 53);
  EXPECT_EQ(tiles[0].toMap().value("state"), "wrong");
  EXPECT_EQ(tiles[1].toMap().value("state"), "right");
  EXPECT_EQ(tiles[3].toMap().value("state"), "unanswered");
  EXPECT_EQ(tiles[52].toMap().value("number"), 53);
  // q53 is the first answer in the reply, so a card that numbered the tiles by answers would put
  // it in tile 1.
  EXPECT_EQ(tiles[52].toMap().value("state"), "right") << "tile 53 is question 53";

  // The wrong ones include those left unanswered, shown as such.
  page.reviewWrong();
  EXPECT_EQ(page.wrongTitle(), "错题详情 (50道)");
  QSignalSpy opened(&page, &MockExamResultPageModel::questionDetailOpened);
  // Index 3 is w1, the unanswered question that the bank does have, so its dialog can open and
  // show the text for no answer.
  page.openAnswer(3);
  ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
  EXPECT_EQ(page.detailCard().value("heading").toString(), "第4题");
  EXPECT_EQ(page.detailCard().value("myAnswer").toString(), "未作答");
}

TEST_F(MockExamPagesTest, APaperAllRightButHalfAnsweredHasWrongQuestionsToReview) {
  // The question list is spelled `doSeri` here and `DoSeri` in the test above; the page must read
  // both. It names q2, which has no answer, so one of two is right.
  resultReply = ScriptedReply::ok(Json{{"exam", {{"id", "e1"}, {"doSeri", "q1,q2"}}},
                                       {"answers", Json::array({resultAnswer("q1", 1, "B")})}});
  auto& page = openResult();
  EXPECT_EQ(page.accuracyText(), "50%");
  page.reviewWrong();
  EXPECT_TRUE(snackBars.isEmpty()) << "not \"全部答对\": one question was left";
  EXPECT_EQ(page.wrongTitle(), "错题详情 (1道)");
}

TEST_F(MockExamPagesTest, RetakingAPastPaperSitsTheSamePaperAgainstTheClock) {
  struct Case {
    const char* what;
    Json exam;
    QString location;
  };
  // A paper id leads to the timed page of that same paper. An empty one means that the paper was
  // drawn, and the retake draws another.
  const Case cases[] = {
      {"a past paper", Json{{"id", "e1"}, {"TestpaperId", "p2023"}}, "/question_bank/mock_exam/exam/p2023"},
      {"a drawn mock paper", Json{{"id", "e1"}, {"TestpaperId", ""}}, "/question_bank/mock_exam/practice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each retake leaves the result page, so the router is put back before the next case.
    router.go("/question_bank/mock_exam/result/e1");
    resultReply = ScriptedReply::ok(Json{{"exam", c.exam}, {"answers", Json::array()}});
    openResult().retake();
    EXPECT_TRUE(test::waitUntil([&] { return router.location() == c.location; })) << router.location().toStdString();
  }
}

}  // namespace mock_exam_pages_test
}  // namespace pellbrook
