/*
 * Drives an AppRouter over the table from buildRouteTable() and reads back what it would show: the
 * location, the visible page, the page stack of a branch and the root pages that cover the shell.
 * Each test builds its own router, so no navigation state carries over between them. Within a test
 * the order of calls matters, because each expectation depends on the stacks left by the steps
 * before it.
 */
#include "ui/navigation/app_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/wait.h"

using namespace pellbrook;

namespace {

TEST(AppRouter, StartsAtHomeInsideTheShellWithTheGuideBranchPreloaded) {
  AppRouter router(buildRouteTable(), "/");
  EXPECT_TRUE(router.shellShown());
  EXPECT_EQ(router.currentBranch(), 1);
  EXPECT_EQ(router.location(), "/home");
  EXPECT_EQ(router.branchPages(6).size(), 1) << "branch 6 is built with the shell";
  EXPECT_TRUE(router.branchPages(0).isEmpty()) << "the others wait for their first visit";
  EXPECT_FALSE(router.canPop());
}

TEST(AppRouter, ABranchChildIsPushedInsideItsBranchAndOtherRoutesCoverTheShell) {
  AppRouter router(buildRouteTable());
  router.go("/profile/settings");
  EXPECT_TRUE(router.shellShown()) << "the tab bar stays";
  EXPECT_EQ(router.currentBranch(), 5);
  EXPECT_EQ(router.branchPages(5).size(), 2) << "profile, then settings";
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/profile");

  router.push("/settings/about");
  EXPECT_FALSE(router.shellShown());
  EXPECT_EQ(router.visiblePage().page, "AboutPage");
  EXPECT_EQ(router.rootPages().size(), 2) << "shell below, the page above";
  EXPECT_TRUE(router.pop());
  EXPECT_TRUE(router.shellShown());
}

// The same path lands differently by call: go("/profile/settings") switches to branch 5, while
// push keeps the page on the stack of the branch shown, here 1. Only a tab's own first page, such
// as "/profile", switches the tab when pushed.
TEST(AppRouter, APushedBranchPageStaysInTheTabShownAndATabsFirstPageOpensItsTab) {
  AppRouter router(buildRouteTable());
  router.push("/profile/settings");
  EXPECT_EQ(router.currentBranch(), 1) << "opened from 练题, it belongs there";
  EXPECT_EQ(router.branchPages(1).size(), 2);
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/home");
  router.push("/profile");
  EXPECT_EQ(router.currentBranch(), 5);
  EXPECT_EQ(router.visiblePage().page, "ProfilePage");
}

TEST(AppRouter, GoBuildsTheWholeChainSoBackLeadsToTheParent) {
  AppRouter router(buildRouteTable());
  // The chain holds the chapter list and the attempt list but no shell, which is why canPop()
  // turns false after a single pop. The name is percent-encoded in the query and must arrive
  // decoded.
  router.go("/question_bank/subject/s1/chapter/c1?name=%E7%AC%AC%E4%B8%80%E7%AB%A0");
  EXPECT_EQ(router.visiblePage().page, "AttemptListPage");
  EXPECT_EQ(router.visiblePage().arguments.value("name"), "第一章");
  ASSERT_TRUE(router.canPop());
  router.pop();
  EXPECT_EQ(router.visiblePage().page, "ChapterListPage");
  EXPECT_EQ(router.location(), "/question_bank/subject/s1");
  EXPECT_FALSE(router.canPop());
}

TEST(AppRouter, PushCompletesWithThePoppedResult) {
  AppRouter router(buildRouteTable());
  auto result = router.pushForResult("/login");
  EXPECT_EQ(router.visiblePage().page, "LoginPage");
  router.pop(true);
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));

  // A waiter must be completed even when go() discards its page; an invalid QVariant tells that
  // apart from a real result such as true.
  auto dropped = router.pushForResult("/search");
  router.go("/home");  // replaced without a result
  EXPECT_FALSE(test::waitFor(std::move(dropped)).isValid());
}

TEST(AppRouter, BranchesKeepTheirStacksAndATabPressCanReset) {
  AppRouter router(buildRouteTable());
  router.go("/profile/favorites");
  router.goBranch(1);
  EXPECT_EQ(router.location(), "/home");
  router.goBranch(5);
  EXPECT_EQ(router.location(), "/profile/favorites") << "kept while another tab was shown";
  router.goBranch(5, /*resetToRoot=*/true);
  EXPECT_EQ(router.location(), "/profile");
}

TEST(AppRouter, ReplaceSwapsTheTopPage) {
  AppRouter router(buildRouteTable());
  router.push("/search");
  router.replace("/message");
  EXPECT_EQ(router.visiblePage().page, "MessageListPage");
  // Still the shell plus one page; a replace that merely pushed would give 3.
  EXPECT_EQ(router.rootPages().size(), 2);
}

TEST(AppRouter, LocationSignalsFollowNavigation) {
  AppRouter router(buildRouteTable());
  QStringList seen;
  // The slot reads location() during the signal, so the router must have updated it before
  // emitting. Connecting after construction keeps the starting location out of the list.
  QObject::connect(&router, &AppRouter::locationChanged, [&] { seen << router.location(); });
  router.push("/search");
  router.pop();
  router.go("/home");  // already there: no signal
  EXPECT_EQ(seen, (QStringList{"/search", "/home"}));
}

TEST(AppRouter, ADisposedRouterIgnoresNavigationAndReleasesWaiters) {
  AppRouter router(buildRouteTable());
  auto result = router.pushForResult("/search");
  // Disposing completes the pending result with an invalid QVariant but leaves the search page in
  // place, so the later go() has something to fail to change.
  router.dispose();
  router.go("/message");
  EXPECT_EQ(router.visiblePage().page, "SearchPage");
  EXPECT_FALSE(test::waitFor(std::move(result)).isValid());
}

}  // namespace

namespace {

TEST(AppRouter, AnInterceptedPageDecidesHowItIsLeft) {
  AppRouter router(buildRouteTable());
  router.go("/question_bank/subject/s1/chapter/c1/practice");
  // Interceptors are registered for an entry's id, not its route, so a later visit to the same
  // path has to register again.
  const int practiceId = router.visibleEntryId();
  ASSERT_GT(practiceId, 0);
  auto owner = std::make_unique<QObject>();
  int asked = 0;
  router.interceptPop(practiceId, owner.get(), [&] { ++asked; });

  struct Attempt {
    const char* name;
    std::function<bool()> run;
  };
  // Both ways of leaving must return false and call the interceptor exactly once, which brings the
  // count to 2 for the checks after the loop.
  const std::vector<Attempt> attempts = {
      {"pop", [&] { return router.pop(); }},
      {"back", [&] { return router.back(); }},
  };
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.name);
    const int before = asked;
    EXPECT_FALSE(a.run());
    EXPECT_EQ(asked, before + 1);
    EXPECT_EQ(router.visibleEntryId(), practiceId) << "the page stays";
  }

  // A page pushed above is popped as usual; the interceptor speaks again once its page is shown.
  router.push("/search");
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(router.pop());
  EXPECT_EQ(asked, 3);

  // Released (or gone), pops work again.
  router.releasePop(owner.get());
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(router.visiblePage().page, "AttemptListPage");

  router.go("/question_bank/subject/s1/chapter/c1/practice");
  router.interceptPop(router.visibleEntryId(), owner.get(), [&] { ++asked; });
  // Destroying the owner must drop the interceptor without a releasePop() call: the pop succeeds
  // and the count stays at 3.
  owner.reset();
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(asked, 3);
}

}  // namespace
