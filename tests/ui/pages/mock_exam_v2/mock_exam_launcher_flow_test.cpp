// The hosted mock exam end to end against the dev server: the home entry's
// address opens the launcher, which lists the seed papers; a chosen paper
// opens the dev server's exam page over TLS on the real web engine, where an
// answer is saved and the exam submitted; the page leaves, the launcher checks
// the account again and its history lists the submission.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "api_server_kit/test_tls.h"
#include "core/async/clock.h"
#include "core/platform/qml_engine_setup.h"
#include "data/areas/mock_exam/mock_exam_page_probe.h"
#include "data/storage/subject_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_app_fixture.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_pages.h"
#include "ui/pages/home/home_entries.h"
#include "ui/pages/mock_exam_v2/mock_exam_launcher_page_model.h"
#include "ui/pages/mock_exam_v2/mock_exam_web_view_model.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;

// Bounds the slow waits of the flow, which include a real web engine starting up and loading a
// page.
constexpr auto kFlowLimit = std::chrono::seconds(60);
const QString kFlowSubject = QStringLiteral("sub-rs");

// The address is taken by value, so the coroutine frame owns it for as long as the opening is
// suspended.
QCoro::Task<std::shared_ptr<MockExamApi>> flowOpenApi(QString baseUrl) {
  auto opening = createMockExamApi(std::move(baseUrl));
  co_return co_await std::move(opening);
}

// Reads one key out of every row map. A row without the key gives an empty string, so the result
// keeps the length and order of the rows.
QStringList flowField(const QVariantList& rows, const char* key) {
  QStringList values;
  for (const QVariant& row : rows) values << row.toMap().value(QString::fromLatin1(key)).toString();
  return values;
}

// Sets up a signed-in account, a container wired to the dev server and a router, but leaves the
// launcher and the exam page to the test, which creates them in the order a user would reach them.
class MockExamLauncherFlowTest : public test::DevServerAppTest {
 protected:
  void SetUp() override {
    // Must be set ahead of the base SetUp. The port really in use is read back from
    // devServer->tlsPort() when the entry address is built.
    tlsPort = 0;
    DevServerAppTest::SetUp();
    registerAccount(QStringLiteral("13800138061"), QStringLiteral("secret-61"));
    const Json reply = login(QStringLiteral("13800138061"), QStringLiteral("secret-61"));
    ASSERT_EQ(reply["success"], true) << reply.dump();
    // The tokens are stored before the container exists, so the current user provider finds a
    // session to restore. The wait for restored() further down depends on it.
    keepTokens(reply, false);
    test::waitFor(SecureStorageService::getDeviceId());

    const QString base = devServer->baseUrl();
    const QString entry = QStringLiteral("https://127.0.0.1:%1/web-unified/mock-exam/index.html").arg(devServer->tlsPort());
    std::vector<state::Override> overrides = appOverrides();
    overrides.push_back(currentUserWithoutAnalytics());
    overrides.push_back(state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle)));
    overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
      return std::make_shared<CurrentSubjectNotifier>(Subject{kFlowSubject, QStringLiteral("中级 软件设计师"), 1});
    }));
    // The factory outlives SetUp, so both lambdas copy the local base address instead of referring
    // to it.
    overrides.push_back(mockExamRouteApiProvider.overrideWith(
        [base](state::Ref&) { return MockExamApiFactory([base] { return flowOpenApi(base); }); }));
    // Qt's own network stack trusts the test certificate as a CA.
    overrides.push_back(mockExamRouteProbeProvider.overrideWith([](state::Ref&) {
      return MockExamPageProbe([](QString url, MockExamCancellation cancellation) {
        return mockExamPageAvailable(std::move(url), std::move(cancellation), {},
                                     {apiserver::testTlsConfiguration().localCertificate()});
      });
    }));
    overrides.push_back(state::overrideWithValue(mockExamRouteEntryProvider, entry));
    container = std::make_shared<state::Container>(std::move(overrides));
    auto user = container->read(currentUserProvider);
    // Restoring runs in the background. The id is needed for the launcher's address, which has to
    // name the signed-in user.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored() && user->state().has_value(); }));
    userId = user->state()->id;

    configureQmlEngine(engine);
    window.resize(900, 600);
    window.show();
    // Gives the router a page beneath the launcher that the test pushes later.
    router.push(QStringLiteral("/profile/settings"));
  }

  void TearDown() override {
    // The page models go first because they hold the container and the router, then the web views
    // are released, and the container is disposed of only when nothing uses it any more.
    exam.reset();
    launcher.reset();
    for (auto& controller : controllers) controller->release();
    // The exam page hands its host (and the proxy) to a posted call.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are asked for by type, since no event loop is running here that would
    // carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container->dispose();
    DevServerAppTest::TearDown();
  }

  // The exam page the launcher pushed, on a web view in the test's window.
  MockExamWebViewModel& openPushedExam() {
    // No QML page hosts the view here, so the factory itself puts it into the window and gives it
    // a size. Each controller is also kept in the fixture, so that TearDown can release it after
    // the model is gone.
    auto factory = [this](WebViewOptions options) -> QCoro::Task<std::shared_ptr<WebViewController>> {
      auto controller = WebViewController::create(engine, std::move(options));
      controller->view()->setParentItem(window.contentItem());
      controller->view()->setSize(QSizeF(900, 600));
      controllers.push_back(controller);
      co_return controller;
    };
    // Each of the three long limits is half of kFlowLimit, so one that runs out does so within the
    // test's own wait, and errorText() can then be printed.
    MockExamWebViewModel::Limits limits;
    limits.create = 30s;
    limits.load = 30s;
    limits.watchdog = 30s;
    limits.readyInterval = 100ms;
    exam = std::make_unique<MockExamWebViewModel>(container, &router, limits, factory, eventLoopFrameScheduler(),
                                                  data.dataFolder());
    // Entry id and binding are both read from the visible page, so this works only while the
    // pushed exam page is on top of the router.
    exam->setEntryId(router.visibleEntryId());
    exam->setBinding(router.visiblePage().arguments.value(QStringLiteral("binding")).value<MockExamBindingHandle>());
    return *exam;
  }

  // Spins the event loop until the script has answered. It needs the exam and its controller, so
  // openPushedExam() has to come first.
  QVariant run(const QString& script) {
    return test::waitFor(exam->controller()->runScript(script, kFlowLimit), kFlowLimit);
  }
  // Waits until `script` yields true in the exam page.
  bool pageShows(const QString& script) {
    // The script is run afresh on each poll, and a result that does not convert to true just means
    // another round.
    return test::waitUntil([&] { return run(script).toBool(); }, kFlowLimit);
  }

  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  QString userId;
  test::TempDataFolder data;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<MockExamLauncherPageModel> launcher;
  std::unique_ptr<MockExamWebViewModel> exam;
  std::vector<std::shared_ptr<WebViewController>> controllers;
};

TEST_F(MockExamLauncherFlowTest, APaperIsTakenOnTheDevServersPageAndListedAsSubmitted) {
  // What home's "模拟机考" pushes.
  const QString address = legacyMockExamAddress(kFlowSubject, userId, AppClock::get().nowMs());
  router.push(QStringLiteral("/webview-horizontal"),
              QVariantMap{{QStringLiteral("url"), address}, {QStringLiteral("title"), QStringLiteral("模拟机考")}});
  ASSERT_EQ(router.visiblePage().page, nav::pages::kMockExamRoute);
  launcher = std::make_unique<MockExamLauncherPageModel>(container, &router, address);
  // The launcher starts by checking, and only then loads its list, so both the stage and the
  // loading flag have to settle before entries() means anything.
  ASSERT_TRUE(test::waitUntil([&] { return launcher->stage() == QLatin1String("papers") && !launcher->loading(); },
                              kFlowLimit))
      << launcher->stage().toStdString();
  // The seed's objective papers of the subject, newest first.
  QStringList seedTitles;
  // The query takes the subject's papers of every kind, while the launcher shows one kind at a
  // time, so titles are checked for membership and not for equality.
  for (const Json& row : devServer->seedBank().rows("SELECT name FROM TestPaper WHERE subjectid = ?", {"sub-rs"})) {
    seedTitles << QString::fromStdString(row["name"].get<std::string>());
  }
  const QStringList listed = flowField(launcher->entries(), "title");
  ASSERT_FALSE(listed.isEmpty());
  for (const QString& title : listed) EXPECT_TRUE(seedTitles.contains(title)) << title.toStdString();

  launcher->openEntry(0);
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QLatin1String("MockExamWebView"); }));
  EXPECT_EQ(router.location(), QStringLiteral("/webview-horizontal")) << "the route stays while the exam is open";
  auto& page = openPushedExam();
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == QLatin1String("ready"); }, kFlowLimit))
      << page.errorText().toStdString();

  ASSERT_TRUE(pageShows(QStringLiteral("!!document.getElementById('start')")));
  // Every click is followed by a wait for what it changes in the page, because the next click
  // needs an element or a state that the page produces asynchronously.
  run(QStringLiteral("document.getElementById('start').click()"));
  ASSERT_TRUE(pageShows(QStringLiteral("!!document.querySelector('input[type=radio]')")));
  run(QStringLiteral("document.querySelector('input[type=radio]').click()"));
  ASSERT_TRUE(pageShows(QStringLiteral("document.getElementById('state').textContent.indexOf('答案已保存') >= 0")));
  // Submitting waits for the saved notice above, so the answer is already on the server's side
  // when the exam is handed in.
  run(QStringLiteral("document.getElementById('submit').click()"));
  ASSERT_TRUE(pageShows(QStringLiteral("document.getElementById('state').textContent === '已交卷'")));
  run(QStringLiteral("document.getElementById('exit').click()"));

  // The page leaves; the launcher checks the account and stays open.
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opening(); }, kFlowLimit));
  EXPECT_EQ(router.visiblePage().page, nav::pages::kMockExamRoute);
  EXPECT_EQ(launcher->stage(), QStringLiteral("papers"));

  // The account was registered in SetUp, so its history holds just this exam. Its title must equal
  // that of row 0, the paper that openEntry(0) took.
  launcher->selectKind(QStringLiteral("history"));
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->loading(); }, kFlowLimit));
  EXPECT_EQ(flowField(launcher->entries(), "subtitle"), QStringList{QStringLiteral("查看成绩")});
  EXPECT_EQ(flowField(launcher->entries(), "title").value(0), listed.value(0));
}

}  // namespace
}  // namespace pellbrook
