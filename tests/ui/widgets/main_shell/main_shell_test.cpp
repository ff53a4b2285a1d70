/*
 * Checks how the shell maps router branches to visible tabs and what a tab press does to the
 * router. The plain functions are tested first; then MainShellModel runs against a real router,
 * with an empty server answer so that the optional tabs stay hidden. Control passes both ways:
 * pressTab() moves the router, and a navigation made on the router changes selectedIndex(). Branch
 * numbers and tab positions are different scales, and the tests cross between them.
 */
#include "ui/widgets/main_shell/main_shell_model.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/storage/preferences_provider.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

using namespace pellbrook;

namespace {

TEST(MainShellTabs, OrderAndVisibility) {
  // The numbers are branches in display order. With both flags off, 2 and 6 are hidden; the first
  // flag adds 2, and both together add 6 as well.
  EXPECT_EQ(visibleMainShellBranches(false, false), (QVector<int>{1, 0, 3, 4, 5}));
  EXPECT_EQ(visibleMainShellBranches(true, true), (QVector<int>{1, 6, 2, 0, 3, 4, 5}));
  EXPECT_EQ(visibleMainShellBranches(true, false), (QVector<int>{1, 2, 0, 3, 4, 5}));
  // Branch 5 is the fifth entry of 1, 0, 3, 4, 5, hence position 4.
  EXPECT_EQ(visibleMainShellIndex(5, false, false), 4);
  EXPECT_EQ(visibleMainShellIndex(2, false, false), 0) << "a hidden branch selects the first tab";
  EXPECT_EQ(visibleMainShellIndex(2, true, true), 2);
  EXPECT_FALSE(shouldShowVideoTab(false, "中级 软件设计师"));
  EXPECT_TRUE(shouldShowSoftwareDesignerGuideTab("", "中级 软件设计师"));
  EXPECT_TRUE(shouldShowSoftwareDesignerGuideTab("b2ed38d519d9404db3f88ab8e58f1fa4", "x"));
  EXPECT_FALSE(shouldShowSoftwareDesignerGuideTab("other-id", "中级 软件设计师")) << "an id decides alone";
  QStringList labels;
  // A branch number indexes mainShellTabs() directly, so branch 1 gives the first label shown
  // here.
  for (int b : visibleMainShellBranches(false, false)) labels << mainShellTabs()[b].label;
  EXPECT_EQ(labels, (QStringList{"练题", "资料", "需求墙", "互助", "我"}));
}

class MainShellModelTest : public ::testing::Test {
 protected:
  test::TempDataFolder folder;
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences()),
      // No server: the shell keeps the built-in configuration.
      serverConfigFetchProvider.overrideWith([](state::Ref&) -> ServerConfigFetch {
        return []() -> QCoro::Task<Json> { co_return Json(); };
      })});
  AppRouter router{buildRouteTable()};
};

TEST_F(MainShellModelTest, PressingTheShownTabResetsItsBranchOtherTabsKeepTheirPlace) {
  MainShellModel shell(container, &router);
  EXPECT_EQ(shell.tabs().size(), 5);
  router.go("/profile/favorites");
  EXPECT_EQ(shell.selectedIndex(), 4);
  shell.pressTab(0);
  EXPECT_EQ(router.location(), "/home");
  shell.pressTab(4);
  EXPECT_EQ(router.location(), "/profile/favorites") << "kept while away";
  shell.pressTab(4);
  EXPECT_EQ(router.location(), "/profile") << "a second press goes back to the first page";
}

// A page opened from a tab belongs to that tab, whichever branch declares its
// route: the tab stays selected, Back returns to the tab's page, 我 keeps its
// profile, and a tap on the tab shown takes it back to its first page.
TEST_F(MainShellModelTest, ACollectionOpenedFromATabStaysInThatTab) {
  MainShellModel shell(container, &router);
  const QVector<int> branches = shell.visibleBranches();
  // Position of branch 5 among the visible tabs, which is 4 with the optional tabs hidden.
  const int profileTab = static_cast<int>(branches.indexOf(5));
  struct Collection {
    const char* location;
    const char* page;
  };
  const Collection collections[] = {{"/profile/wrong_answers", "WrongAnswersPage"},
                                    {"/profile/favorites", "FavoritesPage"},
                                    {"/profile/notes", "NotesPage"},
                                    {"/profile/drafts", "DraftsPage"}};
  for (int tab = 0; tab < branches.size(); ++tab) {
    const QString root = mainShellTabs()[branches[tab]].label;
    for (const Collection& c : collections) {
      SCOPED_TRACE((root + QStringLiteral(" → ") + QString::fromUtf8(c.location)).toStdString());
      // The first press selects the tab at whatever page it kept; pressing it again while shown
      // takes it to its first page.
      shell.pressTab(tab);
      shell.pressTab(tab);  // at its first page
      const QString tabRoot = router.location();
      // push() keeps the page in the current tab; go() would move to the profile branch, as the
      // test above shows with /profile/favorites.
      router.push(QString::fromUtf8(c.location));
      EXPECT_EQ(router.visiblePage().page, QString::fromUtf8(c.page));
      EXPECT_EQ(shell.selectedIndex(), tab) << "the tab it was opened from stays selected";
      EXPECT_TRUE(router.shellShown());

      EXPECT_TRUE(router.back());
      EXPECT_EQ(router.location(), tabRoot) << "Back returns to the tab's page";
      EXPECT_EQ(shell.selectedIndex(), tab);

      shell.pressTab(profileTab);
      EXPECT_EQ(router.location(), QStringLiteral("/profile")) << "我 shows the profile";

      shell.pressTab(tab);
      router.push(QString::fromUtf8(c.location));
      shell.pressTab(tab);
      EXPECT_EQ(router.location(), tabRoot) << "a tap on the tab shown returns it to its first page";
    }
  }
}

TEST_F(MainShellModelTest, AHiddenBranchIsLeftForHomeOnce) {
  MainShellModel shell(container, &router);
  router.go("/videos");  // the video tab is hidden: the server switch is off
  // A hidden branch falls back to position 0, so this can hold before the router has moved; the
  // location below shows the real move.
  EXPECT_EQ(shell.selectedIndex(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/home"; }));
  EXPECT_EQ(router.currentBranch(), 1);
}

}  // namespace
