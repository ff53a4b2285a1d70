/*
 * Runs the question update page model against a scripted list endpoint and a real scratch bank,
 * and checks what the user sees and what is written. A run asks for the selected subject's
 * questions, stores what comes back, and ends in one of three ways: a restart notice after new
 * rows, a short message and then leaving when nothing is new, or an error that can be retried. The
 * fixture opens the bank and the route; each test then calls makeModel and, where a request is
 * expected, serve before starting a run. The last test loads the QML page itself over the same
 * model.
 */
#include "ui/pages/question_update/question_update_page_model.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app_restart/restart_app.h"
#include "core/platform/qml_engine_setup.h"
#include "support/api_service.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/sqlite/sqlite_connection.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// Its id is not in the scratch bank, so a run that stores it adds exactly one row.
const Json kOneQuestion = Json::parse(R"({"questions": [{"id": "q9", "title": "新题", "subjectId": "s1", "rowVersion": 9}]})");

// Holds what outlives a single model: the bank, the router and the server. The container and the
// model are rebuilt by makeModel, so one test can go through several subjects.
class QuestionUpdatePageModelTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    dbPath = dir.filePath(QStringLiteral("question.db"));
    // The bank starts with a subject and no questions, so questionRows goes from 0 to 1 when an
    // update is written.
    test::writeQuestionBank(dbPath, QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1);"));
    db = test::waitFor(SqliteDatabase::open(dbPath, SqliteDatabase::Mode::ReadWrite));
    // The update page is the current route from the start, so a changed path shows that the model
    // has left it.
    router.push(QStringLiteral("/question-update"));
  }
  // The model goes first because it uses the container and the router; the database closes only
  // after the container that hands it out is disposed. The container is null if no model was ever
  // made.
  void TearDown() override {
    model.reset();
    if (container) container->dispose();
    db->close();
    ApiTestFixture::TearDown();
  }

  // Passing std::nullopt stands for having no subject selected.
  void makeModel(std::optional<Subject> subject = Subject{"s1", "中级 软件设计师", 1}) {
    model.reset();
    if (container) container->dispose();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sqliteProvider, db),
        state::overrideWithValue(questionsApiServiceProvider, std::make_shared<QuestionsApiService>(*client)),
        state::overrideWithValue(initialSubjectProvider, subject)});
    // The subject provider is asynchronous; waiting for it here keeps a run from meeting it while
    // it still loads.
    test::waitFor(state::awaitFuture(*container, initialSubjectProvider));
    model = std::make_unique<QuestionUpdatePageModel>(container, &router);
    // Cuts the model's pauses to milliseconds so the tests need not sit through them.
    model->setDelaysForTesting(30ms, 60ms);
  }
  // A second call replaces the earlier reply. The body keeps code 0 even with status 500, so such
  // a failure is told by the HTTP status alone. The lambda copies its values because it outlives
  // the call.
  void serve(const Json& msg, int status = 200, int delayMs = 0) {
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/questions/list"), [=](const auto&) {
      ScriptedReply reply{.status = status, .json = Json{{"code", 0}, {"msg", msg}}, .delayMs = delayMs};
      return reply;
    });
  }
  // Reads through its own read-only connection, so it counts committed rows only, not what a
  // running update still holds in a transaction.
  qint64 questionRows() {
    SqliteConnection c(dbPath, SqliteConnection::Mode::ReadOnly);
    return std::get<qint64>(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM Question")).front().value(0));
  }

  QString dbPath;
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<QuestionUpdatePageModel> model;
};

TEST_F(QuestionUpdatePageModelTest, WrittenRowsEndInTheRestartNoticeWhoseButtonRestarts) {
  int restarts = 0;
  // Counts restarts instead of performing one. The hook is global and refers to a local variable,
  // so it is cleared again before the test ends.
  restartHook() = [&restarts] { ++restarts; };
  makeModel();
  serve(kOneQuestion);
  EXPECT_EQ(model->progressText(), "正在检查更新...");
  EXPECT_EQ(model->percent(), 0);
  // Waits for the whole run, including the pause before the notice opens.
  test::waitFor(model->startUpdate());
  EXPECT_EQ(model->percent(), 100);
  EXPECT_EQ(model->progressText(), "更新1道题");
  EXPECT_FALSE(model->failed());
  EXPECT_TRUE(model->dialogOpen()) << "after the pause";
  EXPECT_EQ(model->dialogText(), "更新1道题，需要重启应用");
  EXPECT_EQ(router.path(), "/question-update") << "the notice waits for its button";
  EXPECT_EQ(questionRows(), 1);
  EXPECT_EQ(restarts, 0);

  model->confirmDialog();
  restartHook() = {};
  EXPECT_FALSE(model->dialogOpen());
  EXPECT_NE(router.path(), "/question-update");
  EXPECT_EQ(restarts, 1) << "the restart it announced follows";
}

TEST_F(QuestionUpdatePageModelTest, UpToDateShowsTheMessageThenLeaves) {
  makeModel();
  // A plain string in place of the question object means there is nothing new.
  serve("ok");
  model->start();
  ASSERT_TRUE(test::waitUntil([&] { return model->progressText() == "已经是最新版本"; }));
  EXPECT_EQ(model->percent(), 100);
  // The message must be readable before the page goes, so the route is still unchanged at this
  // point.
  EXPECT_EQ(router.path(), "/question-update");
  ASSERT_TRUE(test::waitUntil([&] { return router.path() != "/question-update"; }));
  EXPECT_FALSE(model->dialogOpen());
}

TEST_F(QuestionUpdatePageModelTest, FailuresShowTheErrorAndRetryRunsAgain) {
  makeModel(std::nullopt);
  test::waitFor(model->startUpdate());
  EXPECT_TRUE(model->failed());
  EXPECT_EQ(model->progressText(), "未选择科目");
  // Without a subject the run fails before it sends anything.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/questions/list")), 0);

  makeModel();
  serve("boom", 500);
  test::waitFor(model->startUpdate());
  EXPECT_TRUE(model->failed());
  EXPECT_EQ(model->progressText(), "获取题库失败: 服务暂时不可用，请稍后重试");
  EXPECT_EQ(model->percent(), 30) << "the progress stays where it was";

  // The same model is run again, so this also shows that a new run clears the failed state left by
  // the last one.
  serve(kOneQuestion);
  test::waitFor(model->startUpdate());
  EXPECT_FALSE(model->failed());
  EXPECT_EQ(model->progressText(), "更新1道题");
}

TEST_F(QuestionUpdatePageModelTest, LeavingEarlyStillUpdatesButNothingMoreHappens) {
  makeModel();
  // The 150 ms delay leaves time to drop the model while its request is still under way.
  serve(kOneQuestion, 200, 150);
  model->start();
  // Leaving only after the server has the request makes sure the update is really in flight.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(QStringLiteral("/v1/questions/list")) == 1; }));
  router.pop();
  model.reset();
  ASSERT_TRUE(test::waitUntil([&] { return questionRows() == 1; }));
  // Longer than both shortened pauses together, 30 + 60 = 90 ms, so a leftover timer would have
  // fired by now.
  QTest::qWait(150);
  EXPECT_EQ(router.path(), "/home") << "nothing else navigates";
}

TEST_F(QuestionUpdatePageModelTest, ThePageShowsTheRingAndThenTheFailure) {
  // With no subject the run fails without a server reply, which is the quickest way to the error
  // view.
  makeModel(std::nullopt);
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pellbrook/ui/pages/question_update/QuestionUpdatePage.qml")));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  QQuickWindow window;
  // The page is made after the window and the engine, so it is destroyed before them. Its parent
  // is the window's content item, which places it in a scene.
  std::unique_ptr<QObject> page(component.createWithInitialProperties(
      {{"model", QVariant::fromValue<QObject*>(model.get())},
       {"parent", QVariant::fromValue<QObject*>(window.contentItem())},
       {"width", 800},
       {"height", 600}}));
  ASSERT_TRUE(page) << component.errorString().toStdString();
  // Looks items up by objectName and gives null when none has that name.
  auto child = [&](const char* name) { return page->findChild<QQuickItem*>(QString::fromLatin1(name)); };
  ASSERT_TRUE(child("updatePercent"));
  EXPECT_TRUE(child("updateProgressRing")->isVisible());
  EXPECT_EQ(child("updatePercent")->property("text").toString(), "0%");
  EXPECT_FALSE(child("updateRetryButton")->isVisible());

  test::waitFor(model->startUpdate());
  EXPECT_FALSE(child("updateProgressRing")->isVisible());
  EXPECT_TRUE(child("updateErrorIcon")->isVisible());
  EXPECT_TRUE(child("updateRetryButton")->isVisible());
  EXPECT_EQ(child("updateMessage")->property("text").toString(), "未选择科目");
}

}  // namespace
}  // namespace pellbrook
