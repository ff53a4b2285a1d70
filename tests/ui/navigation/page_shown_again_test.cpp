// A page learns that it shows again when a page pushed over it goes away,
// whether that page lay in its own navigator or over the whole shell.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/quick_items.h"
#include "support/router_view_fixture.h"
#include "support/wait.h"
#include "ui/navigation/page_transitions.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {
namespace {

class PageShownAgainTest : public test::RouterViewFixture {
 protected:
  // Pages show at once: without a window no transition would run.
  void SetUp() override {
    PageTransitions::instance().setReducedMotion(true);
    RouterViewFixture::SetUp();
  }
  void TearDown() override { PageTransitions::instance().setReducedMotion(false); }
  // The route of the page host showing `pageName`.
  RouteLifecycle* routeOfPage(const QString& pageName) {
    std::function<RouteLifecycle*(QQuickItem*)> search = [&](QQuickItem* item) -> RouteLifecycle* {
      if (item->objectName() == QLatin1String("routedPage") &&
          item->property("entry").toMap().value("page").toString() == pageName) {
        return item->property("route").value<RouteLifecycle*>();
      }
      for (QQuickItem* child : item->childItems()) {
        if (auto* found = search(child)) return found;
      }
      return nullptr;
    };
    return search(view.get());
  }
  bool entered(RouteLifecycle* route) {
    return test::waitUntil([&] { return route->phase() == RouteLifecycle::Phase::entered; });
  }
};

struct ShownAgainCase {
  const char* what;
  const char* start;
  const char* firstPage;  // watched
  std::vector<const char*> pushed;
  int pops;
  int shownAgain;  // times the watched page hears it shows again
};

TEST_F(PageShownAgainTest, APageHearsItShowsAgainOnlyWhenWhatCoveredItIsGone) {
  // "/help" is a tab of the shell; "/resource-market" and "/ranking" lie over the shell.
  const std::vector<ShownAgainCase> cases{
      {"a shell tab under a root page", "/help", "HelpPage", {"/resource-market"}, 1, 1},
      {"a shell tab under two root pages, both gone", "/help", "HelpPage", {"/resource-market", "/ranking"}, 2,
       1},
      {"a shell tab still under one of two", "/help", "HelpPage", {"/resource-market", "/ranking"}, 1, 0},
      {"a root page under another", "/resource-market", "ResourceMarketPage", {"/ranking"}, 1, 1},
      {"covered and never uncovered", "/help", "HelpPage", {"/resource-market"}, 0, 0},
  };
  for (const ShownAgainCase& c : cases) {
    SCOPED_TRACE(c.what);
    router.go("/home");
    router.go(QString::fromUtf8(c.start));
    ASSERT_EQ(router.location(), QString::fromUtf8(c.start));
    RouteLifecycle* route = routeOfPage(QString::fromUtf8(c.firstPage));
    ASSERT_NE(route, nullptr);
    ASSERT_TRUE(entered(route));
    QSignalSpy spy(route, &RouteLifecycle::shownAgain);
    for (const char* path : c.pushed) {
      router.push(QString::fromUtf8(path));
      ASSERT_TRUE(entered(host()->property("route").value<RouteLifecycle*>()));
    }
    for (int i = 0; i < c.pops; ++i) {
      ASSERT_TRUE(router.pop());
      if (c.shownAgain == 0 || i + 1 < c.pops) {
        RouteLifecycle* top = host()->property("route").value<RouteLifecycle*>();
        ASSERT_TRUE(test::waitUntil([&] { return top == nullptr || top->phase() != RouteLifecycle::Phase::entering; }));
      }
    }
    if (c.shownAgain > 0) {
      ASSERT_TRUE(test::waitUntil([&] { return spy.count() >= c.shownAgain; }));
    }
    // Nothing more comes, however long the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), c.shownAgain);
  }
}

}  // namespace
}  // namespace pellbrook
