// Ways out of a page and its refresh, by keyboard, as the app shows them
// against the dev server: Esc leaves every kind of page as its back arrow (or
// close button) does — a page with the kit's bar, one with a bar of its own,
// one whose keyboard focus is inside a web view, one without any arrow — and a
// page that asks before it is left asks on Esc too. F5 refreshes the page
// shown, and only that one.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/web_view/windows_web_view_impl.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_controller.h"
#include "support/dev_server_app_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/navigation/page_transitions.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/gold_history/gold_history_page_model.h"
#include "ui/pages/webview/web_view_page_model.h"

namespace pellbrook {
namespace {

// Runs the bootstrapped app in a window against the dev server, signed in as a guest. Pages are
// reached through the app's own router, and their models are read back from the QML tree, so a key
// press is followed from the window to the page's state.
class WaysOutTest : public test::DevServerAppTest {
 protected:
  void SetUp() override {
    WindowsWebViewImpl::reset();
    // The transition setting is a process-wide singleton, so TearDown has to put it back or later
    // tests would run with reduced motion too.
    PageTransitions::instance().setReducedMotion(true);
    DevServerAppTest::SetUp();
    signInGuest("ways-out");
    auto overrides = appOverrides();
    // The overrides capture this raw pointer by value. The client therefore has to outlive the
    // bootstrap, which holds the overrides; TearDown drops the bootstrap before the base class
    // cleans up.
    ApiClient* c = client.get();
    overrides.push_back(
        mustStudyApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MustStudyApiService>(*c); }));
    overrides.push_back(
        goldApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<GoldApiService>(*c); }));
    // The bootstrap comes first because the scope and the context property below take its
    // container and router. Both must be in the root context before the window's QML is created.
    bootstrap = std::make_unique<AppBootstrap>(prefs, eventLoopFrameScheduler(), std::move(overrides));
    engine = std::make_unique<QQmlEngine>();
    configureQmlEngine(*engine);
    scope = std::make_unique<PageScope>(bootstrap->sharedContainer(), bootstrap->router());
    PageScope::install(engine->rootContext(), scope.get());
    engine->rootContext()->setContextProperty(QStringLiteral("testRouter"), bootstrap->router());
    std::string error;
    window = test::showQmlWindow(*engine, R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 900; height: 600; visible: true
        color: Theme.pageBackground
        RouterView { anchors.fill: parent; router: testRouter }
      })", &error);
    ASSERT_TRUE(window) << error;
  }

  void TearDown() override {
    // Takes things down from the user's side inwards: the window uses the engine, the engine's
    // context refers to the scope and router, and the scope refers to the bootstrap. gtest also
    // calls this after a failed assertion in SetUp, where resetting a pointer that is still empty
    // does nothing.
    window.reset();
    engine.reset();
    scope.reset();
    bootstrap.reset();
    WindowsWebViewImpl::reset();
    // Objects given to deleteLater wait for an event loop that may not run again here, so their
    // deletion is forced before the base fixture is taken down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PageTransitions::instance().setReducedMotion(false);
    DevServerAppTest::TearDown();
  }

  AppRouter& router() const { return *bootstrap->router(); }
  QString page() const { return router().visiblePage().page; }
  // Pushes `location` and waits until its page is shown and holds the keyboard focus.
  void open(const QString& location, const QVariant& extra = {}) {
    // Right after start or sign-in the router can still hold back navigation; pushing before it
    // lets go would race with the data gate.
    ASSERT_TRUE(test::waitUntil([&] { return !router().backHeld(); })) << "the data gate lets go";
    const QString before = page();
    router().push(location, extra);
    const int id = router().visibleEntryId();
    // Three things must hold together: the shown entry is the pushed one, its phase is 1, and the
    // focused item lies below the host. Without the last, a key sent next could go to no page at
    // all. An item is not its own ancestor, so focus resting on the host itself does not count.
    ASSERT_TRUE(test::waitUntil([&] {
      QQuickItem* host = shownHost();
      return host && host->property("entry").toMap().value(QStringLiteral("id")).toInt() == id &&
             host->property("route").value<QObject*>()->property("phase").toInt() == 1 &&
             window->activeFocusItem() && host->isAncestorOf(window->activeFocusItem());
    })) << location.toStdString() << " over " << before.toStdString();
  }
  QQuickItem* shownHost() const {
    auto* navigator = test::findQuickItem(window->contentItem(), "rootNavigator");
    return navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  // Goes from the host to its loaded item and on to that item's `model`, and gives null if a step
  // is missing or the model is not of the asked type. Asking for QObject accepts whichever model
  // the page has, which is enough for reading properties by name.
  template <typename Model>
  Model* shownModel() const {
    QQuickItem* host = shownHost();
    QQuickItem* item = host ? host->property("item").value<QQuickItem*>() : nullptr;
    return item ? item->property("model").value<Model*>() : nullptr;
  }
  void key(Qt::Key k) {
    QTest::keyClick(window.get(), k);
    QCoreApplication::processEvents();
  }
  // Builds the address on the running server's base URL, so it is valid for the current test run
  // and should not be stored.
  QString devFile(const char* name) const {
    return devServer->baseUrl() + QStringLiteral("/files/pdf-resources/") + QString::fromLatin1(name);
  }

  std::unique_ptr<AppBootstrap> bootstrap;
  std::unique_ptr<PageScope> scope;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(WaysOutTest, EscLeavesEveryKindOfPage) {
  struct Case {
    const char* what;
    QString location;
    QString page;
  };
  const Case cases[] = {
      {"a page with the kit's app bar", "/practice_history", "PracticeHistoryPage"},
      {"a page with its own app bar", "/must-study?subjectId=sub-rs", "MustStudyDashboardPage"},
      {"a page without a back arrow", "/gold-history", "GoldHistoryPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Returns to home between cases, so that one Esc from the opened page has home directly
    // beneath it.
    router().go(QStringLiteral("/home"));
    ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("HomePage"); }));
    open(c.location);
    // Makes sure the location led to the page the case is about; a redirect elsewhere could also
    // return home on Esc and hide the mistake.
    ASSERT_EQ(page(), c.page);
    key(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("HomePage"); })) << page().toStdString();
  }
}

TEST_F(WaysOutTest, EscLeavesAWebPageWhoseFocusIsInsideTheWebView) {
  open(QStringLiteral("/webview"), QVariantMap{{"url", devFile("guide.html")}, {"title", "备考指南"}});
  auto* model = shownModel<WebViewPageModel>();
  ASSERT_NE(model, nullptr);
  // The web view may come later than the page, so both the ready status and a non-null view are
  // needed before it is used below. The wait is long because the browser engine has to start.
  ASSERT_TRUE(test::waitUntil([&] { return model->status() == QLatin1String("ready") && model->webView(); },
                              std::chrono::seconds(90)))
      << model->errorText().toStdString();
  ASSERT_TRUE(test::waitUntil(
      [&] { return model->webView()->property("loading").toBool() == false; }, std::chrono::seconds(90)));
  // Opening the page puts the focus somewhere below its host, not necessarily in the web view, so
  // it is moved there to cover the harder way for Esc.
  model->webView()->forceActiveFocus();
  ASSERT_TRUE(test::waitUntil([&] {
    QQuickItem* focused = window->activeFocusItem();
    // The view itself is accepted as well as an item inside it, since isAncestorOf is false for
    // the item itself.
    return focused && (focused == model->webView() || model->webView()->isAncestorOf(focused));
  })) << "the web view takes the keys";
  key(Qt::Key_Escape);
  // The key first goes to the web content and comes back from there, so the page may leave well
  // after the key press; hence a wait with its own limit.
  EXPECT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("HomePage"); }, std::chrono::seconds(30)))
      << "Esc the page did not use comes back to the page: " << page().toStdString();
}

TEST_F(WaysOutTest, APageThatAsksFirstAsksOnEscAsOnItsCloseButton) {
  // The hosted exam without an exam to show: its way out asks before it leaves.
  ASSERT_TRUE(test::waitUntil([&] { return !router().backHeld(); })) << "the data gate lets go";
  // Pushed by page name and without arguments, so `open`, which needs a location, cannot be used;
  // the waits around this line do the same job for the gate and the focus.
  router().pushPage(QStringLiteral("MockExamWebView"), {});
  ASSERT_TRUE(test::waitUntil([&] {
    return page() == QStringLiteral("MockExamWebView") && shownModel<QObject>() && window->activeFocusItem() &&
           shownHost()->isAncestorOf(window->activeFocusItem());
  }));
  // The pointer stays usable through both Esc presses because the page is expected to remain; the
  // two page checks below confirm that.
  QObject* model = shownModel<QObject>();
  key(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return model->property("leaveDialogOpen").toBool(); })) << "Esc asks";
  EXPECT_EQ(page(), QStringLiteral("MockExamWebView")) << "and the page stays until answered";
  // Esc again is the dialog's: "取消", the page stays.
  key(Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !model->property("leaveDialogOpen").toBool(); }));
  EXPECT_EQ(page(), QStringLiteral("MockExamWebView"));
}

TEST_F(WaysOutTest, F5RefreshesThePageShownAndOnlyThatOne) {
  open(QStringLiteral("/gold-history"));
  auto* gold = shownModel<GoldHistoryPageModel>();
  ASSERT_NE(gold, nullptr);
  // The first load must be over, otherwise `refreshing` after F5 could not be told from work
  // already under way.
  ASSERT_TRUE(test::waitUntil([&] { return !gold->loading() && !gold->refreshing(); }));
  key(Qt::Key_F5);
  // Checked without waiting, since the refresh has to start within the key press; a wait might
  // look only after a quick answer had already ended it.
  EXPECT_TRUE(gold->refreshing()) << "F5 asked for page 0 again";
  // Lets the first refresh finish, so that a false value under the search page means no new one
  // was started.
  ASSERT_TRUE(test::waitUntil([&] { return !gold->refreshing(); }));

  // Under another page its refresh stays quiet.
  open(QStringLiteral("/search"));
  // The gold page is still on the stack beneath, so its model is alive and could wrongly react to
  // the key.
  key(Qt::Key_F5);
  EXPECT_FALSE(gold->refreshing());

  // The button does what F5 does.
  router().pop();
  ASSERT_TRUE(test::waitUntil([&] { return page() == QStringLiteral("GoldHistoryPage"); }));
  QQuickItem* button = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // Polled, because the button counts only once it is visible again after the pop.
    button = test::findVisibleQuickItem(shownHost(), "refreshButton");
    return button != nullptr;
  }));
  // The click takes window coordinates, so the button's centre is mapped from its own space to the
  // scene first.
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                    button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  EXPECT_TRUE(gold->refreshing());
}

}  // namespace
}  // namespace pellbrook
