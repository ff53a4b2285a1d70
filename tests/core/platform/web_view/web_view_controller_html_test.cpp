// loadHtml on the real web engine: the document shows, and its own data:
// address is the only one let through, once.
#include "core/platform/web_view/web_view_controller.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "core/platform/web_view/web_views.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// Handed to loadHtml as its own limit; the outer wait gets five seconds more, so the load's own
// timeout can be reported first.
constexpr std::chrono::seconds kHtmlLoadLimit{60};

// Builds the address under which a document is loaded: its UTF-8 bytes, percent-encoded after the
// prefix. A title "a #b" becomes "a%20%23b", so the # cannot start a fragment and cut the document
// short.
QString htmlDataAddress(const QString& html) {
  return QStringLiteral("data:text/html;charset=UTF-8,") + QString::fromLatin1(html.toUtf8().toPercentEncoding());
}

class WebViewControllerHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebViews::reset();
    configureQmlEngine(engine);
    window.resize(640, 480);
    window.show();
    controller = WebViewController::create(engine);
    ASSERT_NE(controller->view(), nullptr);
    controller->view()->setParentItem(window.contentItem());
    controller->view()->setSize(QSizeF(640, 480));
  }
  // WebViews is reset first because a factory set by a case captures this fixture. Deferred
  // deletions are then run by hand, as no event loop follows, while the engine and window still
  // exist.
  void TearDown() override {
    WebViews::reset();
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QString title() const { return controller->view()->property("title").toString(); }

  // Members are destroyed in reverse order, so the engine outlives the window and the controller
  // made from it.
  QQmlEngine engine;
  QQuickWindow window;
  std::shared_ptr<WebViewController> controller;
};

TEST_F(WebViewControllerHtmlTest, TheDocumentLoadsAndItsAddressIsLetThroughOnlyOnce) {
  const QString html = QStringLiteral("<!doctype html><html><head><title>页内文档 & more</title></head><body>预览</body></html>");
  test::waitFor(controller->loadHtml(html, kHtmlLoadLimit), kHtmlLoadLimit + std::chrono::seconds(5));
  EXPECT_EQ(title(), QStringLiteral("页内文档 & more"));
  // Its navigation has passed: the same address is now refused like any other data: page.
  EXPECT_FALSE(controller->allowsNavigation(QUrl(htmlDataAddress(html)), true));
}

TEST_F(WebViewControllerHtmlTest, OnlyTheDocumentAskedForPassesAsAMainFrameDataAddress) {
  const QString html = QStringLiteral("<html><head><title>mine</title></head><body></body></html>");
  struct Case {
    const char* name;
    QString url;
    bool mainFrame;
    bool allowed;
  };
  // Before any loadHtml no data: page passes in the main frame.
  EXPECT_FALSE(controller->allowsNavigation(QUrl(htmlDataAddress(html)), true));

  test::waitFor(controller->loadHtml(html, kHtmlLoadLimit), kHtmlLoadLimit + std::chrono::seconds(5));
  // The first row is refused although it was just loaded, since its one pass is used up. The
  // inline content row passes only because it is not for the main frame.
  const Case cases[] = {
      {"the loaded one again", htmlDataAddress(html), true, false},
      {"another document", htmlDataAddress(QStringLiteral("<title>x</title>")), true, false},
      {"plain text", QStringLiteral("data:text/plain,hello"), true, false},
      {"base64 html", QStringLiteral("data:text/html;base64,PHRpdGxlPng8L3RpdGxlPg=="), true, false},
      {"a frame's inline content", QStringLiteral("data:text/html,<p>x</p>"), false, true},
      {"https", QStringLiteral("https://example.com/a.pdf"), true, true},
      {"file", QStringLiteral("file:///etc/hostname"), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(controller->allowsNavigation(QUrl(c.url), c.mainFrame), c.allowed) << c.name;
  }
}

TEST_F(WebViewControllerHtmlTest, EachLoadLetsItsOwnDocumentThroughAgain) {
  // The title holds ?, # and %, which would break the address if left unencoded. This document is
  // loaded again last, after its first pass was spent, so each load has to grant a new one.
  const QString first = QStringLiteral("<html><head><title>first ?#%</title></head></html>");
  const QString second = QStringLiteral("<html><head><title>second</title></head></html>");
  for (const QString& html : {first, second, first}) {
    test::waitFor(controller->loadHtml(html, kHtmlLoadLimit), kHtmlLoadLimit + std::chrono::seconds(5));
    // Cuts the expected title out of the source: what follows the opening tag, up to the closing
    // one, gives "second" for the second document.
    EXPECT_EQ(title(), html.section(QStringLiteral("<title>"), 1).section(QStringLiteral("</title>"), 0, 0));
  }
  // A web address still loads after a document.
  EXPECT_TRUE(controller->allowsNavigation(QUrl(QStringLiteral("http://127.0.0.1/x")), true));
}

TEST_F(WebViewControllerHtmlTest, WindowsWebViewLoadsHtmlInTheControllerItWasGiven) {
  // Stands in for the platform's own view creation, so create, loadHtml and dispose all act on the
  // fixture's controller and its title can be read.
  WebViews::setFactory([this](QQmlEngine*, WebViewOptions) -> QCoro::Task<std::shared_ptr<WebViewController>> {
    // A copy: QCoro moves whatever co_return is given, and the fixture keeps its own.
    co_return std::shared_ptr<WebViewController>(controller);
  });
  const auto made = test::waitFor(WebViews::create(&engine, {}));
  ASSERT_EQ(made, controller);
  test::waitFor(WebViews::loadHtml(made, QStringLiteral("<title>shared</title>")),
                kHtmlLoadLimit + std::chrono::seconds(5));
  EXPECT_EQ(title(), QStringLiteral("shared"));
  // The fixture still holds a reference, so the object stays alive and can be asked whether it was
  // released.
  WebViews::dispose(made);
  EXPECT_TRUE(controller->released());
  // A released controller loads nothing and does not fail.
  test::waitFor(WebViews::loadHtml(made, QStringLiteral("<title>late</title>")));
}

}  // namespace
