#include "ui/widgets/main_shell/main_shell_model.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/providers/preferences_provider.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

using namespace pellbrook;

namespace {

TEST(MainShellTabs, OrderAndVisibility) {
  EXPECT_EQ(visibleMainShellBranches(false, false), (QVector<int>{1, 0, 3, 4, 5}));
  EXPECT_EQ(visibleMainShellBranches(true, true), (QVector<int>{1, 6, 2, 0, 3, 4, 5}));
  EXPECT_EQ(visibleMainShellBranches(true, false), (QVector<int>{1, 2, 0, 3, 4, 5}));
  EXPECT_EQ(visibleMainShellIndex(5, false, false), 4);
  EXPECT_EQ(visibleMainShellIndex(2, false, false), 0) << "a hidden branch selects the first tab";
  EXPECT_EQ(visibleMainShellIndex(2, true, true), 2);
  EXPECT_FALSE(shouldShowVideoTab(false, "中级 软件设计师"));
  EXPECT_TRUE(shouldShowSoftwareDesignerGuideTab("", "中级 软件设计师"));
  EXPECT_TRUE(shouldShowSoftwareDesignerGuideTab("b2ed38d519d9404db3f88ab8e58f1fa4", "x"));
  EXPECT_FALSE(shouldShowSoftwareDesignerGuideTab("other-id", "中级 软件设计师")) << "an id decides alone";
  QStringList labels;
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

TEST_F(MainShellModelTest, AHiddenBranchIsLeftForHomeOnce) {
  MainShellModel shell(container, &router);
  router.go("/videos");  // the video tab is hidden: the server switch is off
  EXPECT_EQ(shell.selectedIndex(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/home"; }));
  EXPECT_EQ(router.currentBranch(), 1);
}

}  // namespace
