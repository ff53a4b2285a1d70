// The web view controller on the real web engine, against pages this test
// serves on 127.0.0.1: scripts run and awaited, scripts at document creation,
// the message channel, the top frame's events and the navigation policy.
#include "core/platform/web_view/web_view_controller.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/platform/qml_engine_setup.h"
#include "support/static_file_server.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

constexpr auto kWebControllerLimit = std::chrono::seconds(60);

// The head script posts while the page is still being parsed, and only if ProbePort already
// exists; pages loaded without the channel script skip it.
const QByteArray kWebControllerTop = R"(<!doctype html><html><head><meta charset="utf-8"><title>top</title>
<script>if (window.ProbePort) window.ProbePort.postMessage("early");</script></head>
<body><iframe src="/frame.html"></iframe></body></html>)";
// The flag tells a test polling from the top frame that the inner document has run its scripts.
const QByteArray kWebControllerFrame = R"(<!doctype html><html><head><meta charset="utf-8"></head>
<body><script>window.frameLoaded = true;</script></body></html>)";
const QByteArray kWebControllerPlain = R"(<!doctype html><html><head><title>plain</title></head><body>plain</body></html>)";

class WebViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    // Answers by exact path; anything else gets a 404. The /moved redirect ends on the plain page,
    // which gives the event test two addresses for one load.
    server.setHandler([](const test::StaticFileRequest& r) {
      const auto page = [](const QByteArray& body) {
        return test::StaticFileResponse{.status = 200, .body = body}.withHeader("Content-Type",
                                                                               "text/html; charset=utf-8");
      };
      if (r.target == "/top.html") return page(kWebControllerTop);
      if (r.target == "/frame.html") return page(kWebControllerFrame);
      if (r.target == "/plain.html" || r.target == "/other.html") return page(kWebControllerPlain);
      if (r.target == "/moved") return test::StaticFileResponse{.status = 302}.withHeader("Location", "/plain.html");
      return test::StaticFileResponse{.status = 404, .body = "missing"};
    });
    configureQmlEngine(engine);
    window.resize(400, 300);
    window.show();
  }
  // Releases each controller before dropping it, then runs the deferred deletions while the engine
  // and window still exist. A case may have released its controller already, so release has to
  // bear a second call.
  void TearDown() override {
    for (auto& controller : controllers) controller->release();
    controllers.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Creates a controller with its view placed in the shown window. The fixture keeps a reference
  // as well, so TearDown can release it even when a failed assertion ends the case early.
  std::shared_ptr<WebViewController> make(WebViewOptions options = {}) {
    auto controller = WebViewController::create(engine, std::move(options));
    controller->view()->setParentItem(window.contentItem());
    controller->view()->setSize(QSizeF(400, 300));
    controllers.push_back(controller);
    return controller;
  }
  // The path must start with a slash, as it is appended directly to the server's origin. The
  // server has to be listening by then, which SetUp sees to.
  QUrl url(const char* path) const { return QUrl(QString::fromLatin1(server.origin() + path)); }
  void load(WebViewController& controller, const char* path) {
    test::waitFor(controller.loadUrl(url(path), kWebControllerLimit), kWebControllerLimit);
  }
  // Awaits the script's value; an error from the controller, such as a timeout, comes out here as
  // an exception.
  QVariant run(WebViewController& controller, const QString& script) {
    return test::waitFor(controller.runScript(script, kWebControllerLimit), kWebControllerLimit);
  }

  // Declared first and so destroyed last: the server is there until the window and engine are
  // gone.
  test::StaticFileServer server;
  QQmlEngine engine;
  QQuickWindow window;
  std::vector<std::shared_ptr<WebViewController>> controllers;
};

TEST_F(WebViewControllerTest, AScriptsValueIsAwaitedAndItsTimeLimitHolds) {
  auto controller = make();
  load(*controller, "/plain.html");
  const struct {
    QString script;
    QVariant expected;
  } cases[] = {
      {"1 + 2", QVariant(3)},
      {"document.title", QVariant(QStringLiteral("plain"))},
      {"JSON.stringify({a: [1, 'x']})", QVariant(QStringLiteral("{\"a\":[1,\"x\"]}"))},
      {"undefined", QVariant()},
  };
  for (const auto& c : cases) {
    // Compared as text, so it does not matter whether the engine hands a number over as an integer
    // or a double: 3 reads "3" either way. Validity is checked apart, because undefined and an
    // empty string both turn into empty text.
    const QVariant value = run(*controller, c.script);
    EXPECT_EQ(value.toString(), c.expected.toString()) << c.script.toStdString();
    EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.script.toStdString();
  }

  // A page that is busy far longer than the limit answers too late.
  EXPECT_THROW(test::waitFor(controller->runScript("var end = Date.now() + 3000; while (Date.now() < end) {} 1",
                                                   std::chrono::milliseconds(100)),
                             kWebControllerLimit),
               TimeoutError);
  // After release a script must fail at once as a platform error rather than wait for its limit.
  controller->release();
  EXPECT_THROW(test::waitFor(controller->runScript("1", kWebControllerLimit), kWebControllerLimit), PlatformError);
}

TEST_F(WebViewControllerTest, TheDocumentScriptRunsOncePerDocumentInTheTopFrameOnly) {
  auto controller = make();
  // The script counts its runs on its own window and also adds one to a counter on the top window
  // when it runs inside a frame. Run in the top frame alone, it leaves documentRuns at 1 and
  // framesSeen at 0; a run in the iframe would make framesSeen 1.
  controller->addDocumentCreationScript(
      "count", "window.documentRuns = (window.documentRuns || 0) + 1;"
               "window.top.framesSeen = (window.top.framesSeen || 0) + (window === window.top ? 0 : 1);");
  // Loading the page again gives a new window object, so the counter must read 1 both times: 0
  // would mean the script was not run for the second document, 2 that it ran twice.
  for (int document = 0; document < 2; ++document) {
    load(*controller, "/top.html");
    // The iframe is polled for explicitly, since checking before its document has run would prove
    // nothing about scripts inside it.
    ASSERT_TRUE(test::waitUntil([&] { return run(*controller, "!!(frames[0] && frames[0].frameLoaded)").toBool(); },
                                kWebControllerLimit));
    EXPECT_EQ(run(*controller, "window.documentRuns").toInt(), 1) << "document " << document;
    EXPECT_EQ(run(*controller, "String(frames[0].documentRuns)").toString(), "undefined");
    EXPECT_EQ(run(*controller, "window.framesSeen || 0").toInt(), 0);
  }
}

TEST_F(WebViewControllerTest, TheMessageChannelCarriesTextsFromTheTopFrameOnly) {
  auto controller = make({.messageChannel = true});
  // Added before the load, so that ProbePort exists by the time the page's own head script looks
  // for it.
  controller->addDocumentCreationScript("port", WebViewController::messageChannelScript("ProbePort"));
  QStringList messages;
  // Connected before the page loads; a later connection could miss the early message.
  QObject::connect(controller.get(), &WebViewController::webMessage, [&](const QString& m) { messages << m; });
  load(*controller, "/top.html");
  ASSERT_TRUE(test::waitUntil([&] { return run(*controller, "!!(frames[0] && frames[0].frameLoaded)").toBool(); },
                              kWebControllerLimit));

  // Posted while the page was parsed, before the channel had connected.
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains("early"); }, kWebControllerLimit));
  // Texts arrive as they are, other values as JSON: the object becomes {"kind":"object","n":2} and
  // 7 becomes "7". With the early message that makes four, in the order they were posted.
  run(*controller, "ProbePort.postMessage('text'); ProbePort.postMessage({kind: 'object', n: 2});"
                   "ProbePort.postMessage(7);");
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 4; }, kWebControllerLimit)) << messages.join('|').toStdString();
  EXPECT_EQ(messages, (QStringList{"early", "text", R"({"kind":"object","n":2})", "7"}));

  // A frame has neither the object nor the transport; the top's object cannot be replaced.
  EXPECT_EQ(run(*controller, "frames[0].eval('typeof window.ProbePort + \",\" + typeof qt')").toString(),
            "undefined,undefined");
  // The assignment must have no effect. If it took hold, the empty function would swallow the
  // text, the count would stay at four and the wait would run out.
  run(*controller, "window.ProbePort = {postMessage: function() {}}; ProbePort.postMessage('still ours');");
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 5; }, kWebControllerLimit));
  EXPECT_EQ(messages.last(), "still ours");
}

TEST_F(WebViewControllerTest, AGenericViewOffersNoChannel) {
  // Made without the messageChannel option, so the page must not find the transport object either.
  auto controller = make();
  load(*controller, "/plain.html");
  EXPECT_EQ(run(*controller, "typeof qt").toString(), "undefined");
}

TEST_F(WebViewControllerTest, TopFrameEventsOfALoadARedirectAndAFailureComeInOrder) {
  // Listens only to get a free local port, then closes it, so that a connection to that address is
  // refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl refused(QStringLiteral("http://127.0.0.1:%1/gone.html").arg(closed.serverPort()));
  closed.close();

  auto controller = make();
  QStringList events;
  // Makes a slot that notes the event's kind and the address's path, such as "started
  // /plain.html". The port is left out, so the expected lists can be fixed.
  const auto record = [&](const char* kind) {
    return [&events, kind](const QUrl& u) { events << QString::fromLatin1(kind) + ' ' + u.path(); };
  };
  QObject::connect(controller.get(), &WebViewController::loadStarted, record("started"));
  QObject::connect(controller.get(), &WebViewController::urlChanged, record("url"));
  QObject::connect(controller.get(), &WebViewController::loadFinished, record("finished"));
  QObject::connect(controller.get(), &WebViewController::loadFailed,
                   [&](const QUrl& u, const QString&) { events << "failed " + u.path(); });

  // The order of the rows matters: the refused load briefly shows the address of the page before
  // it, which is /plain.html only because the redirect row ended there.
  const struct {
    QUrl target;
    QStringList expected;
  } cases[] = {
      {url("/plain.html"), {"url /plain.html", "started /plain.html", "finished /plain.html"}},
      {url("/moved"), {"url /moved", "started /moved", "url /plain.html", "finished /plain.html"}},
      // The engine drops the failed address for the last page's while it
      // gives up, then shows its error page under the failed one.
      {refused, {"url /gone.html", "started /gone.html", "url /plain.html", "url /gone.html", "failed /gone.html"}},
  };
  for (const auto& c : cases) {
    events.clear();
    // Only the refused address is expected to throw. If another load did, its event list would
    // lack the finished entry and the comparison below would fail.
    try {
      test::waitFor(controller->loadUrl(c.target, kWebControllerLimit), kWebControllerLimit);
    } catch (const ServiceError&) {
      // the refused address
    }
    EXPECT_EQ(events, c.expected) << c.target.toString().toStdString();
  }
}

TEST_F(WebViewControllerTest, TheNavigationPolicyDecidesWhatATopFrameMayOpen) {
  QList<QPair<QString, bool>> asked;
  // Notes each question with its frame flag and refuses a single path, so the lists below show
  // both what was asked and what the answer led to.
  auto controller = make({.navigationPolicy = [&](const QUrl& u, bool mainFrame) {
    asked.append({u.path(), mainFrame});
    return u.path() != QLatin1String("/other.html");
  }});
  load(*controller, "/top.html");
  ASSERT_TRUE(test::waitUntil([&] { return run(*controller, "!!(frames[0] && frames[0].frameLoaded)").toBool(); },
                              kWebControllerLimit));
  EXPECT_TRUE(asked.contains(qMakePair(QStringLiteral("/top.html"), true)));
  EXPECT_TRUE(asked.contains(qMakePair(QStringLiteral("/frame.html"), false)));

  run(*controller, "location.href = '/other.html'");
  // The script returns before the navigation is decided, so the test waits until the policy has
  // been asked.
  ASSERT_TRUE(test::waitUntil([&] { return asked.contains(qMakePair(QStringLiteral("/other.html"), true)); },
                              kWebControllerLimit));
  EXPECT_EQ(run(*controller, "location.pathname").toString(), "/top.html") << "refused: the page stays";
  // Refusal has to come before any request: the server must not have seen the address at all.
  for (const auto& request : server.requests()) EXPECT_NE(request.target, "/other.html");

  // The address check still comes first: no policy opens a file.
  EXPECT_FALSE(controller->allowsNavigation(QUrl("file:///etc/passwd"), true));
}

}  // namespace
