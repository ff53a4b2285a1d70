// The web pages in the running router, on the real web engine, loading pages
// that the test serves on 127.0.0.1.
#include "ui/pages/webview/web_view_page_model.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "core/platform/web_view/web_views.h"
#include "support/quick_items.h"
#include "support/static_file_server.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"
#include "ui/page_model/page_scope.h"
#include "utils/log_utils.h"

using namespace pellbrook;

namespace {

// Opens web pages through the real router and QML view and follows them from loading to shown,
// failed, retried and closed. Each test pushes /webview, takes the model from the item on top of
// the navigator and waits on the model's changed signal until it leaves "loading". Results are
// read from the model, from the requests the local server recorded and from the process-wide count
// of live web views. That count and the motion setting outlive a test, so set-up and tear-down
// both reset them.
const QByteArray kDocument = R"(<!doctype html><html><head><meta charset="utf-8"><title>served agreement</title></head>
<body><h1>用户协议</h1></body></html>)";

// Members are destroyed in reverse order, so the window goes before the engine. The view is a raw
// pointer that belongs to the fixture, and TearDown deletes it while router, scope and engine
// still exist.
class WebViewPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebViews::reset();
    PageTransitions::instance().setReducedMotion(true);
    ASSERT_TRUE(server.listen());
    server.setHandler([](const test::StaticFileRequest& r) {
      if (r.target == "/doc.html") {
        return test::StaticFileResponse{.status = 200, .body = kDocument}.withHeader("Content-Type",
                                                                                      "text/html; charset=utf-8");
      }
      return test::StaticFileResponse{.status = 404, .body = "missing"};
    });
    // The engine has to be configured and the scope installed before the component is created,
    // since its QML resolves imports and context while it is being built.
    configureQmlEngine(engine);
    // The page scope an app root gives its pages.
    PageScope::install(engine.rootContext(), &scope);
    window.resize(800, 600);
    QQmlComponent component(&engine);
    component.setData("import Pellbrook\nRouterView { anchors.fill: parent }", QUrl());
    view = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // This sets the visual parent alone; it does not make the window own the view, which is why
    // TearDown deletes it.
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(800, 600));
    view->setProperty("router", QVariant::fromValue(&router));
    window.show();
  }
  void TearDown() override {
    delete view;
    // Posted deletions normally wait for an event loop, and none runs here, so they are flushed by
    // hand. Left pending, they would run after the engine member is gone.
    WebViews::reset();
    // Released web views go before the engine that made them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PageTransitions::instance().setReducedMotion(false);
  }

  QString docUrl() const { return QString::fromLatin1(server.origin() + "/doc.html"); }
  // Goes down two levels: the navigator's current item is a wrapper, and the page is in its "item"
  // property. Returns null if either step finds nothing.
  QQuickItem* topPage() const {
    auto* navigator = test::findQuickItem(view, "rootNavigator");
    auto* routed = navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
    return routed ? routed->property("item").value<QQuickItem*>() : nullptr;
  }
  static WebContentModel* modelOf(QQuickItem* page) {
    return page ? page->property("model").value<WebContentModel*>() : nullptr;
  }
  // Waits on the event loop (the web engine runs slowly under busy polling).
  static bool settle(WebContentModel* model, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // Checked before connecting, because a load that has already ended may send no further change
    // and the loop would then run to the limit.
    if (model->status() != "loading") return true;
    QEventLoop loop;
    // The signal also fires for other changes, so the status is tested again. With the loop as
    // context, the connection ends when the loop goes out of scope.
    QObject::connect(model, &WebContentModel::changed, &loop, [&] {
      if (model->status() != "loading") loop.quit();
    });
    // Ends the wait if the page never settles; the return value then reads the status again and
    // gives false.
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return model->status() != "loading";
  }
  // The page must exist as soon as push returns, since its model is looked up at once. A null
  // result means no page was on top.
  WebContentModel* open(const QString& url, const QString& title) {
    router.push("/webview", QVariantMap{{"url", url}, {"title", title}});
    return modelOf(topPage());
  }

  test::StaticFileServer server;
  QQmlEngine engine;
  QQuickWindow window;
  AppRouter router{buildRouteTable()};
  PageScope scope{std::make_shared<state::Container>(), &router};
  QQuickItem* view = nullptr;
};

TEST_F(WebViewPageTest, AServedPageOpensAndTheWebViewExistsOnlyWhileAPageNeedsIt) {
  EXPECT_EQ(WebViews::controller(), nullptr) << "nothing of the web view before a web page";
  EXPECT_EQ(WebViews::liveControllers(), 0);

  auto* model = open(docUrl(), "用户协议");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->status(), "loading");
  // The page title goes into the loading text; with an empty title the text is the shorter
  // "正在加载…", as the failed-load test expects.
  EXPECT_EQ(model->property("loadingText").toString(), "正在加载用户协议…");
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(model->errorText(), "");
  ASSERT_NE(model->webView(), nullptr);
  EXPECT_EQ(model->webView()->property("title").toString(), "served agreement");
  EXPECT_TRUE(topPage()->isAncestorOf(model->webView())) << "shown inside the page";
  ASSERT_FALSE(server.requests().isEmpty());
  EXPECT_EQ(server.requests().first().target, "/doc.html");
  EXPECT_EQ(WebViews::liveControllers(), 1);

  router.pop();
  EXPECT_TRUE(test::waitUntil([] { return WebViews::liveControllers() == 0; }))
      << "closing the page releases its web view";
  EXPECT_EQ(WebViews::controller(), nullptr);
}

// Opening a web page names the system it runs on and leaves the console free
// of warnings about the web engine's own types.
TEST_F(WebViewPageTest, OpeningAPageLogsThisSystemAndNoWarningAboutTheEnginesTypes) {
  // Static because Qt takes a plain function pointer as its message handler, so the lambda cannot
  // capture a local. It is cleared because a static keeps its content if the test is repeated in
  // one process.
  static QStringList qtMessages;
  qtMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { qtMessages << message; });
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  auto* model = open(docUrl(), "用户协议");
  ASSERT_NE(model, nullptr);
  const bool settled = settle(model);
  // The sink refers to a local list, so it is removed, and the old message handler put back,
  // before the settled check can end the test early.
  LogUtils::setSinkForTesting(nullptr);
  qInstallMessageHandler(previous);
  ASSERT_TRUE(settled);

  const QStringList opened = lines.filter(QStringLiteral("打开 WebViewPage"));
  ASSERT_EQ(opened.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(opened.first().endsWith(QStringLiteral(", platform=") + QSysInfo::productType()))
      << opened.first().toStdString();
  EXPECT_TRUE(qtMessages.filter(QStringLiteral("QWebEngineCertificateError")).isEmpty())
      << qtMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebViewPageTest, ClosingAPageOnTopLeavesThePageUnderneathShowingItsContent) {
  auto* below = open(docUrl(), "下面");
  ASSERT_TRUE(settle(below));
  auto* top = open(docUrl(), "上面");
  ASSERT_NE(top, below);
  ASSERT_TRUE(settle(top));
  // Both pages hold a live web view while stacked, so the pop below has to bring the count from 2
  // to 1 and not to 0.
  EXPECT_EQ(WebViews::liveControllers(), 2);

  router.pop();
  ASSERT_TRUE(test::waitUntil([] { return WebViews::liveControllers() == 1; })) << "the top page is gone";
  EXPECT_EQ(modelOf(topPage()), below);
  EXPECT_NE(below->status(), "loading");
  ASSERT_NE(below->webView(), nullptr) << "the page underneath keeps its own web view";
  EXPECT_FALSE(below->controller()->released());
  // The shared accessor points at the top page's controller, so after the pop it must give the
  // lower page's one again.
  EXPECT_EQ(WebViews::controller(), below->controller());
}

TEST_F(WebViewPageTest, AFailedLoadShowsTheErrorAndRetryLoadsWithANewWebView) {
  // A port where nothing listens yet.
  quint16 port = 0;
  {
    // Listening picks a free port, and leaving the block closes it again. The number is then used
    // twice: first for a load that must fail, later for the server that answers the retry.
    test::StaticFileServer probe;
    ASSERT_TRUE(probe.listen());
    port = probe.port();
  }
  const QString url = QStringLiteral("http://127.0.0.1:%1/doc.html").arg(port);
  auto* model = open(url, "");
  EXPECT_EQ(model->property("loadingText").toString(), "正在加载…");
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(model->errorText(), "内容暂时无法打开，请稍后重试。");
  auto* errorView = test::findQuickItem(topPage(), "webErrorView");
  ASSERT_NE(errorView, nullptr);
  EXPECT_TRUE(errorView->isVisible());
  // Kept as a handle to the old controller, so that after the retry it can be compared with the
  // new one and checked for release. It may be null if the failure left none.
  const auto failedController = model->controller();

  test::StaticFileServer late;
  ASSERT_TRUE(late.listen(port));
  late.setHandler([](const test::StaticFileRequest&) {
    return test::StaticFileResponse{.status = 200, .body = kDocument}.withHeader("Content-Type", "text/html");
  });
  // The server is already listening, so the same address now succeeds. The status returns to
  // "loading" within the call, which settle relies on to wait for the new load.
  model->retry();
  ASSERT_EQ(model->status(), "loading");
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(model->errorText(), "");
  EXPECT_NE(model->controller(), failedController) << "retry releases the web view and makes a new one";
  EXPECT_TRUE(!failedController || failedController->released());
  EXPECT_FALSE(errorView->isVisible());
}

TEST_F(WebViewPageTest, OnlyHttpAndHttpsAddressesAreLoaded) {
  for (const QString& url : {QStringLiteral("file:///etc/hostname"), QStringLiteral("javascript:alert(1)"),
                            QStringLiteral(""), QStringLiteral("ftp://127.0.0.1/x")}) {
    auto* model = open(url, "x");
    ASSERT_TRUE(settle(model)) << url.toStdString();
    EXPECT_EQ(model->errorText(), "内容暂时无法打开，请稍后重试。") << url.toStdString();
    router.pop();
  }
  // None of the refused addresses led to a request here.
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_TRUE(isAllowedWebAddress(QUrl("https://example.com/a")));
  // QUrl lowercases the scheme when parsing, so capitals are accepted; the next address has the
  // right scheme but an empty host and is refused.
  EXPECT_TRUE(isAllowedWebAddress(QUrl("HTTP://127.0.0.1:8/")));
  EXPECT_FALSE(isAllowedWebAddress(QUrl("http:///nohost")));
}

TEST_F(WebViewPageTest, BackLeavesAfterTheNextFrameAndRepeatedPressesStartNoSecondBack) {
  auto* model = qobject_cast<WebViewPageModel*>(open(docUrl(), "用户协议"));
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->canPop());
  QSignalSpy leaves(model, &WebViewPageModel::leave);
  // Two presses in a row, before any event is handled: canPop turns true at once, while the leave
  // signal comes later.
  model->handleBack();
  model->handleBack();
  EXPECT_TRUE(model->canPop());
  EXPECT_EQ(leaves.count(), 0) << "not at once";
  ASSERT_TRUE(leaves.wait(2000));
  // Gives a second leave that might still be queued the chance to arrive before the count is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(leaves.count(), 1);
}

}  // namespace
