// Waiting for a page's entry transition, and the navigators' page transition.
#include "ui/navigation/route_transition.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"

using namespace pellbrook;

namespace {

// A page object with a `route` property, as the routed-page host gives one.
class FakePage : public QObject {
  Q_OBJECT
  Q_PROPERTY(pellbrook::RouteLifecycle* route MEMBER route)
 public:
  // Not owned; the tests point it at a route on their stack. Null stands for a page that no
  // navigator holds.
  RouteLifecycle* route = nullptr;
};

// One row: whether the page has a route, what happens during the wait, and the answer the wait
// must give.
struct TransitionCase {
  const char* name;
  bool hasRoute;
  // What happens to the route while the page waits (before the next frame).
  enum { nothing, enters, removed, pageGone } event;
  // True when the page may go on with its work, false when it has been removed or destroyed.
  bool expected;
};

TEST(RouteTransition, WaitCompletesWithWhetherThePageIsStillShown) {
  const TransitionCase cases[] = {
      {"no navigator", false, TransitionCase::nothing, true},
      {"transition ends", true, TransitionCase::enters, true},
      {"removed during the transition", true, TransitionCase::removed, false},
      {"page closed at once", true, TransitionCase::pageGone, false},
  };
  for (const auto& c : cases) {
    // On the heap so that the pageGone row can destroy it in the middle of the wait.
    auto page = std::make_unique<FakePage>();
    RouteLifecycle route;
    if (c.hasRoute) page->route = &route;
    // Starts as the wrong answer, so a wait that finishes without delivering one can't pass by
    // luck.
    bool result = !c.expected;
    bool done = false;
    // Captures nothing on purpose of lifetime: the coroutine frame keeps its own QPointer, which
    // turns null when the page dies. The two references point at locals of this loop and need them
    // alive until the task ends.
    auto run = [](QPointer<QObject> p, bool& out, bool& finished) -> QCoro::Task<> {
      out = co_await waitForRouteTransition(p);
      finished = true;
    };
    // A QCoro task starts running at the call and returns here at its first suspension, so the
    // wait has already begun.
    auto task = run(page.get(), result, done);
    // Destroyed before the event loop runs again, so the wait has to notice the loss when it
    // resumes.
    if (c.event == TransitionCase::pageGone) page.reset();
    // Lets queued work run first, so that the marks below reach a page that is already waiting.
    QCoreApplication::processEvents();
    if (c.event == TransitionCase::enters) route.markEntered();
    if (c.event == TransitionCase::removed) route.markRemoved();
    // The coroutine writes its answer before it sets done, so the result is valid once this holds.
    ASSERT_TRUE(test::waitUntil([&] { return done; })) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

TEST(RouteTransition, TheActionRunsAfterTheTransitionOnlyWhileThePageIsShown) {
  FakePage page;
  RouteLifecycle route;
  page.route = &route;
  int runs = 0;
  // The action is a coroutine that bumps a counter, which shows both whether and how often it ran.
  scheduleAfterRouteTransition(&page, [&]() -> QCoro::Task<> {
    ++runs;
    co_return;
  });
  // The route is still entering, so a pass of the event loop must leave the counter at 0.
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0) << "not during the transition";
  route.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return runs == 1; }));

  // A second route that never enters. It is set on the page before scheduling, so this round waits
  // on it and not on the finished one.
  RouteLifecycle closing;
  page.route = &closing;
  scheduleAfterRouteTransition(&page, [&]() -> QCoro::Task<> {
    ++runs;
    co_return;
  });
  QCoreApplication::processEvents();
  closing.markRemoved();
  // Something that must not happen needs a deadline: the counter stands at 1, and a passing run
  // uses up the full 200 ms.
  EXPECT_FALSE(test::waitUntil([&] { return runs == 2; }, std::chrono::milliseconds(200)))
      << "a page closed during its entry transition never runs its first load";
}

TEST(RouteDeferredBuilders, BuildTheBodyAtOnceAndTheConsumerHandsItTheRoute) {
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine);
  // The aliases on the root item make both builders reachable from C++ by property name.
  component.setData(R"(
import QtQuick
import Pellbrook
Item {
    property alias plain: plain
    property alias consumer: consumer
    RouteLifecycle { id: lifecycle }
    RouteDeferredBuilder { id: plain; builder: Component { Item { objectName: "plainBody" } } }
    RouteDeferredConsumer {
        id: consumer
        route: lifecycle
        builder: Component { Item { objectName: "consumerBody"; property RouteLifecycle route } }
    }
})", QUrl());
  // Declared after the engine and the component, so it is destroyed before them.
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* plain = root->property("plain").value<QObject*>();
  auto* consumer = root->property("consumer").value<QObject*>();
  // Read right after create(), with no event loop pass, so a body that was built later would still
  // be null here.
  auto* plainBody = plain->property("body").value<QQuickItem*>();
  auto* consumerBody = consumer->property("body").value<QQuickItem*>();
  ASSERT_NE(plainBody, nullptr) << "built at once, never delayed";
  ASSERT_NE(consumerBody, nullptr);
  EXPECT_EQ(plainBody->objectName(), "plainBody");
  // The body declares its route property but never sets it, so a value can only have come from the
  // consumer.
  EXPECT_NE(consumerBody->property("route").value<RouteLifecycle*>(), nullptr);
}

// The navigator in a window, following a router.
class NavigatorTest : public ::testing::Test {
 protected:
  // The view joins the window before the window is shown, because page transitions need a window
  // to run in.
  void SetUp() override {
    configureQmlEngine(engine);
    window.resize(800, 600);
    QQmlComponent component(&engine);
    component.setData("import Pellbrook\nRouterView { width: 800; height: 600 }", QUrl());
    view = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setParentItem(window.contentItem());
    // Set after creation, so the view starts out without a router and picks up the route from
    // here.
    view->setProperty("router", QVariant::fromValue(&router));
    window.show();
  }
  void TearDown() override {
    // Members are destroyed after TearDown, so the view goes while its router, window and engine
    // still exist.
    delete view;
    // The setting lives in a shared instance; left on, it would take the transitions away from the
    // tests that follow.
    PageTransitions::instance().setReducedMotion(false);
  }
  QQuickItem* navigator() const { return test::findQuickItem(view, "rootNavigator"); }
  // Looked up afresh at each call, since the current item changes with each navigation.
  QQuickItem* current() const { return navigator()->property("currentItem").value<QQuickItem*>(); }
  RouteLifecycle* routeOfCurrent() const { return current()->property("route").value<RouteLifecycle*>(); }

  QQmlEngine engine;
  QQuickWindow window;
  AppRouter router{buildRouteTable()};
  QQuickItem* view = nullptr;
};

TEST_F(NavigatorTest, APushedPageSlidesAndFadesInThenItsRouteHasEntered) {
  router.push("/search");
  // Taken without running the event loop, so the checks below see the page at the start of its
  // transition.
  QQuickItem* page = current();
  ASSERT_NE(page, nullptr);
  EXPECT_GT(page->x(), 0.0);
  // With the window 800 wide the slide starts at 800 * 0.025 = 20, and 0.01 allows for rounding.
  EXPECT_LE(page->x(), 800 * 0.025 + 0.01) << "a slide from 2.5 % of the width";
  EXPECT_GE(page->opacity(), 0.96);
  EXPECT_LT(page->opacity(), 1.0);
  EXPECT_EQ(routeOfCurrent()->phase(), RouteLifecycle::Phase::entering);
  ASSERT_TRUE(test::waitUntil([&] { return routeOfCurrent()->phase() == RouteLifecycle::Phase::entered; }));
  // Exact values are fair here: the route counts as entered only once the page has come to rest.
  EXPECT_DOUBLE_EQ(page->x(), 0.0);
  EXPECT_DOUBLE_EQ(page->opacity(), 1.0);

  // The pop destroys the page, and a QPointer turns null at that moment where a plain pointer
  // would dangle.
  QPointer<QQuickItem> popped = page;
  RouteLifecycle* route = routeOfCurrent();
  QPointer<RouteLifecycle> watched = route;
  router.pop();
  ASSERT_TRUE(test::waitUntil([&] { return popped.isNull(); }));
  // The route may have gone with its page. If it is still there, it has to be in its removed
  // phase.
  EXPECT_TRUE(watched.isNull() || watched->phase() == RouteLifecycle::Phase::removed);
}

TEST_F(NavigatorTest, TheFirstPageOfANavigatorAndReducedMotionShowPagesAtOnce) {
  router.go("/search");  // the root navigator's first page (the shell is gone)
  EXPECT_DOUBLE_EQ(current()->x(), 0.0);
  EXPECT_DOUBLE_EQ(current()->opacity(), 1.0);

  // A page pushed over another would normally slide in, so reduced motion is the reason that this
  // one doesn't.
  PageTransitions::instance().setReducedMotion(true);
  router.push("/message");
  EXPECT_DOUBLE_EQ(current()->x(), 0.0);
  EXPECT_DOUBLE_EQ(current()->opacity(), 1.0);
  // Checked without waiting: with no transition the route has entered by the time push returns.
  EXPECT_EQ(routeOfCurrent()->phase(), RouteLifecycle::Phase::entered);
}

TEST_F(NavigatorTest, EachShellBranchKeepsItsOwnStack) {
  router.go("/profile/favorites");
  // The number in the name is the branch index that goBranch takes below.
  auto* profile = test::findQuickItem(view, "branchNavigator5");
  ASSERT_NE(profile, nullptr);
  // The branch's root page plus the favorites page over it.
  EXPECT_EQ(profile->property("depth").toInt(), 2);
  router.goBranch(1);
  EXPECT_EQ(profile->property("depth").toInt(), 2) << "kept while another tab shows";
  // Going to the branch with a reset drops the favorites page, taking the depth from 2 to 1; the
  // wait gives the navigator time to remove it.
  router.goBranch(5, /*resetToRoot=*/true);
  ASSERT_TRUE(test::waitUntil([&] { return profile->property("depth").toInt() == 1; }));
}

}  // namespace

#include "route_transition_test.moc"
