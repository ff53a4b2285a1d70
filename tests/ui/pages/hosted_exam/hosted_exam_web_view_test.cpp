// The hosted mock-exam page against a test exam page served over TLS on
// 127.0.0.1, on the real web engine: the handshake, requests, leaving, the
// account, the watchdog and reloads. The test page hands every app message on
// to the server (POST /web-unified/log), so what the page received is read
// from the server even after its web view is gone; the test drives the page
// through the controller's script runner.
#include "ui/pages/hosted_exam/hosted_exam_web_view_model.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/test_tls.h"
#include "core/platform/qml_engine_setup.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// The single bound for what these tests wait for on the page. It is longer than the 30 s limits in
// fastLimits(), so a model that runs into one of its own limits reports its error state before the
// waiting test gives up.
constexpr auto kExamViewLimit = std::chrono::seconds(60);

// The exam page's side of the bridge, kept small: what it receives goes to
// the server; the test posts through send() and request().
const char* const kExamViewPage = R"(<!doctype html><html><head><meta charset="utf-8">
<meta name="mock-exam-protocol" content="2"><title>exam</title></head>
<body><iframe src="/web-unified/mock-exam/frame.html"></iframe><script>
window.inits = [];
function report(kind, value) {
  fetch('/web-unified/log', {method: 'POST', keepalive: true, body: JSON.stringify({kind: kind, value: value})});
}
%1
window.receiveMockExamV2 = function (text) { report('received', JSON.parse(text)); };
window.send = function (message) { window.PellbrookExam.postMessage(message); };
window.request = function (id, operation, channel) {
  send(JSON.stringify({protocol: 2, type: 'mock-exam:request',
    channel: channel === undefined ? window.__mockExamNativeChannel : channel, requestId: id, operation: operation}));
};
</script></body></html>)";
// Every read of initializeMockExamV2 is counted: each ready try reads it once,
// the initialisation twice.
const char* const kExamViewInitialise =
    "window.initialiseReads = 0;"
    "Object.defineProperty(window, 'initializeMockExamV2', {get: function () { window.initialiseReads++;"
    "  return function (init) { window.inits.push(init); report('init', init); }; }});";

// Each test calls open() to start a model on the test page, then steers it from both ends: run()
// and post() act as the page, while held and accountChecks let the test decide when and how the
// app's side answers. The flags pageInitialises and entryOrigin are read when a page is served or
// a binding made, so they have to be set before open().
class HostedExamWebViewTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick free ports, so runs side by side do not collide. The routes must
  // exist before open(), because the view asks for the entry page as soon as the model has its
  // binding.
  void SetUp() override {
    ASSERT_TRUE(server.listen(0));
    QString error;
    ASSERT_TRUE(server.listenTls(0, apiserver::testTlsConfiguration(), &error)) << error.toStdString();
    // The page is built anew for each request, which is how a reload is counted and why
    // pageInitialises takes effect without registering the route again. QString::arg fills the
    // lowest numbered place marker, so another percent sign followed by a digit in kExamViewPage
    // would disturb the substitution.
    server.route("GET", "/web-unified/mock-exam/index.html", [this](const apiserver::ServerRequest&) {
      ++pageLoads;
      return apiserver::ServerReply::file(
          QString::fromLatin1(kExamViewPage).arg(QLatin1String(pageInitialises ? kExamViewInitialise : "")).toUtf8(),
          "text/html; charset=utf-8");
    });
    // The frame posts only if it finds the bridge object in its own window. The guard keeps a
    // frame without the object from raising a script error.
    server.route("GET", "/web-unified/mock-exam/frame.html", [](const apiserver::ServerRequest&) {
      return apiserver::ServerReply::file(
          "<!doctype html><script>window.PellbrookExam && window.PellbrookExam.postMessage('from a frame');"
          "</script>",
          "text/html; charset=utf-8");
    });
    server.route("GET", "/web-unified/elsewhere.html", [](const apiserver::ServerRequest&) {
      return apiserver::ServerReply::file("<!doctype html><p>elsewhere</p>", "text/html; charset=utf-8");
    });
    server.route("POST", "/web-unified/log", [this](const apiserver::ServerRequest& request) {
      pageLog.push_back(Json::parse(request.rawBody.toStdString()));
      return apiserver::ServerReply::file({}, "text/plain");
    });
    configureQmlEngine(engine);
    window.resize(640, 480);
    window.show();
    // Gives the router an entry for the page to stand on. open() passes its id to the model, and
    // the tests about leaving wait for that id to stop being the visible one.
    router.push("/profile/settings");
  }
  // The model goes first, since it works with the controllers, the router and the container.
  // Releasing a controller may leave objects to deleteLater, so the deferred deletions are
  // delivered here by hand, while the window, the engine and the container still exist. The
  // container is disposed last.
  void TearDown() override {
    model.reset();
    for (auto& controller : controllers) controller->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container->dispose();
  }

  // Gives the address on the test server unless entryOrigin names another one, as the test of an
  // unreachable page does. The path is the same in both cases.
  QString entry() const {
    return (entryOrigin.isEmpty() ? server.tlsOrigin() : entryOrigin) + "/web-unified/mock-exam/index.html";
  }

  // Carries the exam's context and the two calls back into the fixture: checkAccount() for the
  // account and serve() for the page's requests. Both capture this, so the model must not outlive
  // the fixture. The cancellation handed to the second is not used: a held request stays held
  // until the test answers it.
  HostedExamBindingHandle binding(const QString& userId = "u1") {
    return std::make_shared<HostedExamBinding>(HostedExamBinding{
        entry(),
        HostedExamContext({.realm = QStringLiteral("https://api.test/qlv4"),
                         .userId = userId,
                         .displayName = QStringLiteral("小明"),
                         .subjectId = QStringLiteral("s1"),
                         .subjectName = std::nullopt,
                         .paperId = QStringLiteral("p1"),
                         .sessionId = std::nullopt,
                         .learning = false}),
        [this]() { return checkAccount(); },
        [this](HostedExamRequest request, HostedExamCancellation) { return serve(std::move(request)); }});
  }

  // The same account, unless the test holds the checks to answer them itself:
  // true or false, or none for an unreadable store.
  QCoro::Task<bool> checkAccount() {
    if (!holdAccountChecks) co_return true;
    // The copy put into accountChecks is what the test completes, and that ends the wait on this
    // one. The result has two layers: the outer optional is empty if the wait ended without an
    // answer, the inner one if the test answered with nullopt. Both are thrown as an unreadable
    // store, so the value is returned only when there is a real true or false.
    OneShot<std::optional<bool>> check;
    accountChecks.push_back(check);
    auto waiting = check.wait(-1ms);
    const std::optional<std::optional<bool>> same = co_await waiting;
    if (!same || !*same) throw std::runtime_error("account store unreadable");
    co_return **same;
  }
  // Parks each request with its own answer, in the order they come in, so a test can look at the
  // path first and reply later or not at all. The coroutine stays suspended until then, which is
  // what keeps a request in flight. A wait that ends without data yields a null Json.
  QCoro::Task<Json> serve(HostedExamRequest request) {
    OneShot<Json> answer;
    held.push_back({std::move(request), answer});
    auto waiting = answer.wait(-1ms);
    const std::optional<Json> data = co_await waiting;
    co_return data.value_or(Json());
  }

  // Builds the model with a factory that makes real web views and notes each one. The resume test
  // calls this twice: the new model is constructed before the assignment destroys the old one, so
  // for a moment both exist on the same container and router.
  HostedExamWebViewModel& open(HostedExamWebViewModel::Limits limits = fastLimits()) {
    auto factory = [this](WebViewOptions options) -> QCoro::Task<std::shared_ptr<WebViewController>> {
      // Copied before the next line moves the options away.
      profiles.push_back(options.profile);
      auto controller = WebViewController::create(engine, std::move(options));
      // The view needs a window and a size of its own, as no QML page is there to place it. It
      // gets the size of the test window.
      controller->view()->setParentItem(window.contentItem());
      controller->view()->setSize(QSizeF(640, 480));
      // This reference keeps a controller alive after the model has dropped it, so a test can
      // still ask whether it was released, and TearDown can release the ones left.
      controllers.push_back(controller);
      co_return controller;
    };
    model = std::make_unique<HostedExamWebViewModel>(container, &router, limits, factory, eventLoopFrameScheduler(),
                                                   data.dataFolder());
    // The entry id is set before the binding, so the model already knows which router entry is its
    // own when the attempt begins.
    model->setEntryId(router.visibleEntryId());
    model->setBinding(binding());
    return *model;
  }
  // The create, load and watchdog limits are wide enough for a slow machine, while the two short
  // ones set the pace of the tests. At 50 ms apart, the eight ready tries are through in about
  // half a second, and a page counts as silent 300 ms after a press it did not answer.
  static HostedExamWebViewModel::Limits fastLimits() {
    HostedExamWebViewModel::Limits limits;
    limits.create = 30s;
    limits.load = 30s;
    limits.watchdog = 30s;
    limits.readyInterval = 50ms;
    limits.silentPage = 300ms;
    return limits;
  }
  bool until(const std::function<bool()>& condition) { return test::waitUntil(condition, kExamViewLimit); }
  // Waits for "ready" alone, so a model that ends in "error" uses up the whole limit before this
  // turns false.
  bool connected() { return until([this] { return model->status() == "ready"; }); }
  // The text is compared once, after the status has become "error". A failure for another reason
  // therefore returns false at once instead of waiting for the text to change.
  bool failedWith(const QString& text) {
    return until([&] { return model->status() == "error"; }) && model->errorText() == text;
  }
  // A script that takes the page away: its answer may never come.
  void runAndLeave(const QString& script) {
    // The coroutine goes on after this function has returned and the lambda object is gone, so the
    // lambda captures nothing. The controller and the text are taken by value and live in the
    // coroutine's frame. The error is swallowed because losing the page in the middle of the
    // script is the expected course.
    auto runner = [](std::shared_ptr<WebViewController> controller, QString text) -> QCoro::Task<> {
      try {
        co_await controller->runScript(text, kExamViewLimit);
      } catch (...) {
      }
    };
    runner(model->controller(), script);
  }
  // Posts a message that has a type and no further fields. The channel is read inside the page
  // when the script runs, so after a reload it is that of the new document.
  void post(const QString& type) {
    run(QStringLiteral("send(JSON.stringify({protocol: 2, type: '%1', channel: window.__mockExamNativeChannel}))")
            .arg(type));
  }
  // Blocks until the script has answered, so it suits scripts that leave the page in place. One
  // that navigates away belongs in runAndLeave(), or the test could wait for an answer that never
  // comes.
  QVariant run(const QString& script) {
    return test::waitFor(model->controller()->runScript(script, kExamViewLimit), kExamViewLimit);
  }
  // What the page reported of `kind` ("init", "received"), oldest first.
  std::vector<Json> reported(const char* kind) const {
    // Filters the whole log anew on each call, so it can be polled from until(). The order is that
    // in which the posts reached the server.
    std::vector<Json> found;
    for (const Json& entry : pageLog) {
      if (entry.value("kind", "") == kind) found.push_back(entry["value"]);
    }
    return found;
  }
  std::vector<Json> receivedOfType(const char* type) const {
    std::vector<Json> found;
    for (const Json& message : reported("received")) {
      if (message.value("type", "") == type) found.push_back(message);
    }
    return found;
  }

  // The order of these members matters, since they are destroyed from the last to the first: the
  // controllers and the model go before the router, the container, the window and the engine they
  // work with, and the server goes last.
  apiserver::ApiHttpServer server;
  test::TempDataFolder data;
  QQmlEngine engine;
  QQuickWindow window;
  // Kept beside the container's override of the same object, so a test can pause and resume the
  // app through it.
  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle))});
  AppRouter router{buildRouteTable()};
  std::unique_ptr<HostedExamWebViewModel> model;
  std::vector<std::shared_ptr<WebViewController>> controllers;
  // The profile of every view made, in order.
  std::vector<WebViewProfile> profiles;
  std::vector<Json> pageLog;
  // While false, checks answer themselves with "same account". A test turns it on once the page is
  // connected, so that accountChecks holds just the checks made from then on.
  bool holdAccountChecks = false;
  std::vector<OneShot<std::optional<bool>>> accountChecks;
  struct Held {
    HostedExamRequest request;
    OneShot<Json> answer;
  };
  std::vector<Held> held;
  // When false, the page is served without initializeMockExamV2, so it loads normally but offers
  // nothing for the handshake.
  bool pageInitialises = true;
  // Another origin for the entry page than the test server's (empty: the server's).
  QString entryOrigin;
  int pageLoads = 0;
};

// No handshake is needed here: the profile is noted when the factory is called, before the page
// has loaded. The check for an empty profile comes first, since two empty profiles would match
// each other and prove nothing.
TEST_F(HostedExamWebViewTest, TheExamKeepsItsStorageInThePersistentProfileOfItsUser) {
  open();
  ASSERT_TRUE(test::waitUntil([&] { return !profiles.empty(); }));
  const WebViewProfile expected = signedInUserWebProfile(QStringLiteral("u1"), data.dataFolder());
  EXPECT_FALSE(profiles.front().isEmpty());
  EXPECT_EQ(profiles.front().storageName, expected.storageName);
  EXPECT_EQ(profiles.front().folder, expected.folder);
}

TEST_F(HostedExamWebViewTest, TheEntryPageIsInitialisedOncePerDocumentDespiteEveryReadyTry) {
  auto& page = open();
  EXPECT_EQ(page.status(), "loading") << "the banner shows while connecting";
  ASSERT_TRUE(connected());
  EXPECT_FALSE(page.watchdogRunning());
  const QString channel = page.host()->channel();
  // All eight ready tries have run, and the handshake once.
  ASSERT_TRUE(until([&] { return run("window.initialiseReads").toInt() >= 8 + 2; }));
  // Eight ready tries read the function once each and the handshake reads it twice, which makes
  // 10. The wait above accepts more than 10, so this exact comparison is what shows up a ninth try
  // or a second initialisation, which would bring the count to 12.
  EXPECT_EQ(run("window.initialiseReads").toInt(), 8 + 2);
  EXPECT_EQ(run("window.inits.length").toInt(), 1);
  ASSERT_TRUE(until([&] { return reported("init").size() == 1; }));
  const Json init = reported("init").front();
  EXPECT_EQ(init["protocol"], 2);
  EXPECT_EQ(toQString(init["channel"].get<std::string>()), channel);
  EXPECT_EQ(init["context"]["userId"], "u1");
  // send() and request() in the test page take their channel from this global, so it has to be the
  // one the handshake announced and the host listens on.
  EXPECT_EQ(run("window.__mockExamNativeChannel").toString(), channel);
}

TEST_F(HostedExamWebViewTest, RequestsAreAnsweredMalformedOnesRefusedAndOtherChannelsIgnored) {
  open();
  ASSERT_TRUE(connected());
  run("request('r1', {type: 'capabilities'})");
  ASSERT_TRUE(until([&] { return held.size() == 1; }));
  EXPECT_EQ(held[0].request.path, "/v2/mock-exams/capabilities");
  held[0].answer.complete(Json{{"protocol", 2}, {"newExamsEnabled", true}});
  ASSERT_TRUE(until([&] { return receivedOfType("mock-exam:response").size() == 1; }));
  Json answer = receivedOfType("mock-exam:response")[0];
  EXPECT_EQ(answer["requestId"], "r1");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["data"]["newExamsEnabled"], true);
  EXPECT_EQ(toQString(answer["channel"].get<std::string>()), model->host()->channel());

  // In page order: refused at once, ignored, and held until answered.
  run("request('r2', {type: 'nonsense'});"
      "request('r3', {type: 'capabilities'}, 'another-channel-0000000000001');"
      "request('r4', {type: 'stats', subjectId: 's1'});");
  // r4 was posted last, so once it is held the two before it have been dealt with, and a count of
  // 2 shows that neither was passed on to serve(). The first of the two held requests is r1.
  ASSERT_TRUE(until([&] { return held.size() == 2; }));
  EXPECT_EQ(held[1].request.path, "/v2/learning/stats?subjectId=s1");
  held[1].answer.complete(Json::object());
  ASSERT_TRUE(until([&] { return receivedOfType("mock-exam:response").size() == 3; }));
  const auto answers = receivedOfType("mock-exam:response");
  EXPECT_EQ(answers[1]["requestId"], "r2");
  EXPECT_EQ(answers[1]["ok"], false);
  EXPECT_EQ(answers[1]["reason"], "invalid_bridge_request");
  EXPECT_EQ(answers[1]["status"], 400);
  EXPECT_EQ(answers[2]["requestId"], "r4") << "r3 named another channel: no answer";
}

// None of the held requests is answered, so the first 16 keep their places and the 17th finds none
// free. The refusal must be the only response, and it carries the id of the request that was
// turned away.
TEST_F(HostedExamWebViewTest, TheSeventeenthRequestInFlightIsRefusedAsBusy) {
  open();
  ASSERT_TRUE(connected());
  run("for (var i = 1; i <= 17; ++i) request('q' + i, {type: 'capabilities'});");
  ASSERT_TRUE(until([&] { return held.size() == 16 && receivedOfType("mock-exam:response").size() == 1; }));
  const Json busy = receivedOfType("mock-exam:response")[0];
  EXPECT_EQ(busy["requestId"], "q17");
  EXPECT_EQ(busy["reason"], "bridge_busy");
  EXPECT_EQ(busy["status"], 429);
}

TEST_F(HostedExamWebViewTest, AMessageFromAFrameIsNeverHeard) {
  open();
  ASSERT_TRUE(connected());
  // The frame has the same origin as the page, so the page may evaluate a script inside it. With
  // no bridge object in the frame's window, the guarded post in frame.html is never made.
  EXPECT_EQ(run("frames[0].eval('typeof window.PellbrookExam')").toString(), "undefined");
}

TEST_F(HostedExamWebViewTest, LeavingTheEntryAddressEndsTheAttempt) {
  auto& page = open();
  ASSERT_TRUE(connected());
  // The model gives up the controller during this navigation, so run() could wait in vain for its
  // answer.
  runAndLeave("location.href = '/web-unified/elsewhere.html'");
  ASSERT_TRUE(failedWith(HostedExamWebViewModel::kAddressChanged));
  EXPECT_EQ(page.controller(), nullptr);
  EXPECT_EQ(page.host(), nullptr);
  EXPECT_EQ(server.requestCount("/web-unified/elsewhere.html"), 0) << "the other page never loads";
}

TEST_F(HostedExamWebViewTest, AnExitRequestPopsThePageAfterTheNextFrame) {
  open();
  ASSERT_TRUE(connected());
  // Taken before the exit, because the id of the visible entry is what changes when the page is
  // popped.
  const int entryId = router.visibleEntryId();
  post("mock-exam:exit");
  ASSERT_TRUE(until([&] { return router.visibleEntryId() != entryId; }));
  EXPECT_TRUE(model->exiting());
}

TEST_F(HostedExamWebViewTest, OnResumeTheAccountIsCheckedAgain) {
  // A store that cannot be read proves no account: the page closes as for another one.
  const struct {
    const char* name;
    std::optional<bool> answer;
  } cases[] = {
      {"another account", false},
      {"unreadable", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one fixture, so what the first one logged must go, or the counts of one
    // below would include it. Checks answer themselves again while the next page opens.
    pageLog.clear();
    accountChecks.clear();
    holdAccountChecks = false;
    open();
    ASSERT_TRUE(connected());
    holdAccountChecks = true;
    lifecycle->set(AppLifecycleState::Paused);
    EXPECT_TRUE(accountChecks.empty()) << "only a resume checks";
    lifecycle->set(AppLifecycleState::Resumed);
    ASSERT_TRUE(until([&] { return accountChecks.size() == 1; }));
    accountChecks[0].complete(c.answer);
    ASSERT_TRUE(failedWith(HostedExamWebViewModel::kAccountChanged));
    // The page is told it was closed although the model has already dropped its view. The post may
    // still be on its way to the server, hence the wait.
    EXPECT_TRUE(until([&] { return receivedOfType("mock-exam:closed").size() == 1; }));
  }
}

// Loading succeeds here and the other limits stay at 30 s, so the error after 1.5 s can come from
// the watchdog alone. Its text differs from that of a failed load.
TEST_F(HostedExamWebViewTest, APageThatNeverOffersTheHandshakeRunsIntoTheWatchdog) {
  pageInitialises = false;
  auto limits = fastLimits();
  limits.watchdog = 1500ms;
  auto& page = open(limits);
  EXPECT_EQ(page.status(), "loading");
  ASSERT_TRUE(failedWith(HostedExamWebViewModel::kNoConnection));
}

TEST_F(HostedExamWebViewTest, AnEntryPageThatCannotBeReachedShowsTheLoadError) {
  // Borrows a free port from the system and gives it back, so that nothing listens there and the
  // connection is refused. The port has to be read before close(), as a closed server reports 0.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  entryOrigin = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  auto& page = open();
  ASSERT_TRUE(failedWith(HostedExamWebViewModel::kLoadFailed));
  EXPECT_EQ(page.controller(), nullptr);
}

TEST_F(HostedExamWebViewTest, TheCloseButtonAsksFirstUnlessAConnectedPageDecides) {
  auto& page = open();
  int dialogs = 0;
  bool shown = false;
  // The signal also fires for changes that have nothing to do with the dialog. Remembering the
  // last state counts a dialog when it opens, not each time it is seen open.
  QObject::connect(&page, &HostedExamWebViewModel::changed, [&] {
    if (page.leaveDialogOpen() && !shown) ++dialogs;
    shown = page.leaveDialogOpen();
  });

  // Before the handshake: the dialog, once for two quick presses.
  page.back();
  page.back();
  EXPECT_EQ(dialogs, 1);
  page.answerLeaveDialog(false);
  ASSERT_TRUE(until([&] { return !page.leaveDialogOpen(); }));

  // Connected: the page is told and decides; no dialog.
  ASSERT_TRUE(connected());
  page.back();
  ASSERT_TRUE(until([&] { return receivedOfType("mock-exam:back").size() == 1; }));
  EXPECT_EQ(dialogs, 1);

  // A page that let the press go unanswered: the next press asks.
  ASSERT_TRUE(until([&] { return page.pageSilent(); }));
  page.back();
  ASSERT_TRUE(until([&] { return page.leaveDialogOpen(); }));
  EXPECT_EQ(dialogs, 2);
  // Still the one message from the first press: the press that opened the dialog was not sent to
  // the page as well.
  EXPECT_EQ(receivedOfType("mock-exam:back").size(), 1u);

  // "返回" leaves.
  const int entryId = router.visibleEntryId();
  page.answerLeaveDialog(true);
  ASSERT_TRUE(until([&] { return router.visibleEntryId() != entryId; }));
}

TEST_F(HostedExamWebViewTest, APopFromElsewhereGoesThroughTheCloseButtonsWay) {
  auto& page = open();
  const int entryId = router.visibleEntryId();
  router.pop();
  // The router consults the page before it pops, so the entry is still there right after the call.
  // The page is not connected yet, so it asks with the dialog, just as for the close button.
  EXPECT_EQ(router.visibleEntryId(), entryId) << "held";
  ASSERT_TRUE(until([&] { return page.leaveDialogOpen(); }));
}

TEST_F(HostedExamWebViewTest, AReloadedEntryPageIsConnectedAgain) {
  auto& page = open();
  ASSERT_TRUE(connected());
  ASSERT_TRUE(until([&] { return reported("init").size() == 1; }));
  const QString first = page.host()->channel();
  QMetaObject::invokeMethod(page.webView(), "reload");
  // The status may still read "ready" from the first document, so it is awaited together with the
  // second init. The message prints the state because a timeout alone would not tell which half
  // was missing.
  ASSERT_TRUE(until([&] { return reported("init").size() == 2 && page.status() == "ready"; }))
      << "init " << reported("init").size() << ", status " << page.status().toStdString() << " "
      << page.errorText().toStdString() << ", loads " << pageLoads;
  const QString second = toQString(reported("init")[1]["channel"].get<std::string>());
  EXPECT_NE(second, first);
  EXPECT_EQ(page.host()->channel(), second);
  EXPECT_EQ(pageLoads, 2);
  // A reload within the view makes a new channel but does not count as a retry.
  EXPECT_EQ(page.attempt(), 1) << "the same attempt";
}

TEST_F(HostedExamWebViewTest, ReloadingAfterAFailureStartsWithANewViewHostAndChannel) {
  auto& page = open();
  ASSERT_TRUE(connected());
  const QString firstChannel = page.host()->channel();
  runAndLeave("location.href = '/web-unified/elsewhere.html'");
  ASSERT_TRUE(failedWith(HostedExamWebViewModel::kAddressChanged));
  EXPECT_EQ(page.host(), nullptr) << "a disposed host never becomes ready again";

  page.retry();
  ASSERT_TRUE(connected());
  // The fixture still holds the first controller, so its address cannot be taken by the second
  // one, and comparing the two pointers below is meaningful.
  EXPECT_EQ(controllers.size(), 2u);
  EXPECT_NE(page.controller(), controllers.front());
  ASSERT_NE(page.host(), nullptr);
  EXPECT_TRUE(page.host()->ready()) << "so this is a new one";
  EXPECT_NE(page.host()->channel(), firstChannel);
  EXPECT_TRUE(controllers.front()->released());
}

}  // namespace
