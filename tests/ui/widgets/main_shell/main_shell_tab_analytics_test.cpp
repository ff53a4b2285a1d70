/*
 * Records the analytics events the shell sends as tabs are shown, pressed and left, and checks
 * their order and parameters. The shell model follows the router, while a recording sink collects
 * events and a clock moved by hand fixes the stay times. The first view events come after the
 * first frame, and the closing stay event follows the shell's destruction, so the test waits for
 * those; a tab press is checked right away.
 */
#include "ui/widgets/main_shell/main_shell_tab_analytics.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/json/json.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "support/recording_analytics_sink.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/widgets/main_shell/main_shell_model.h"

using namespace pellbrook;

namespace {

class MainShellTabAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto prefs = folder.openPreferences();
    const std::optional<Subject> subject = Subject{"s1", "中级 软件设计师", 1};
    container = std::make_shared<state::Container>(
        std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, prefs),
                                     state::overrideWithValue(initialSubjectProvider, subject),
                                     // No server: the built-in configuration.
                                     serverConfigFetchProvider.overrideWith([](state::Ref&) -> ServerConfigFetch {
                                       return []() -> QCoro::Task<Json> { co_return Json(); };
                                     })});
    // The subject has to be resolved before a shell is built, as its id and name are expected in
    // the context of the first events.
    test::waitFor(state::awaitFuture(*container, initialSubjectProvider));
  }
  void TearDown() override { container->dispose(); }

  // Signed out: no user id in the context.
  const AnalyticsParams context{{"subject_id", "s1"}, {"subject_name", "中级 软件设计师"}};
  test::TempDataFolder folder;
  test::AnalyticsScope scope{/*collect=*/true};
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
};

TEST_F(MainShellTabAnalyticsTest, FocusAfterTheFirstFrameThenBlurFocusPressAndUnmount) {
  // Held by pointer so that the test can destroy the shell midway and see the unmount event.
  auto shell = std::make_unique<MainShellModel>(container, &router);
  EXPECT_TRUE(scope.sink->events.empty()) << "nothing before the first frame";
  ASSERT_TRUE(test::waitUntil([&] { return scope.sink->events.size() == 2; }));
  EXPECT_EQ(scope.sink->eventNames(), (QStringList{"bottom_tab_view", "home_page_view"}));
  EXPECT_EQ(scope.sink->events[0].params,
            AnalyticsParams({{"tab_key", "practice"}, {"tab_title", "练题"}}) + context);
  EXPECT_EQ(scope.sink->events[1].params, context);

  scope.clock->advanceSeconds(3);
  // pressTab() takes a position among the visible tabs, not a branch number: position 4 of
  // branches 1, 0, 3, 4, 5 is branch 5.
  shell->pressTab(4);  // "我"
  EXPECT_EQ(router.currentBranch(), 5);
  ASSERT_EQ(scope.sink->eventNames(), (QStringList{"bottom_tab_view", "home_page_view", "bottom_tab_click",
                                                   "bottom_tab_stay", "bottom_tab_view"}));
  EXPECT_EQ(scope.sink->events[2].params, AnalyticsParams({{"tab_key", "user"}, {"tab_title", "我"}}) + context);
  EXPECT_EQ(*scope.sink->events[3].params.find("leave_reason"), QVariant(QStringLiteral("blur")));
  EXPECT_EQ(*scope.sink->events[3].params.find("duration_seconds"), QVariant(3));
  EXPECT_EQ(*scope.sink->events[4].params.find("tab_key"), QVariant(QStringLiteral("user")));

  router.go("/pdf-resources");  // "资料下载" has no tab events; "我" is left
  ASSERT_EQ(scope.sink->events.size(), 6u);
  EXPECT_EQ(*scope.sink->events[5].params.find("tab_key"), QVariant(QStringLiteral("user")));
  EXPECT_EQ(AnalyticsService::instance().currentTabKey(), std::nullopt);

  shell->pressTab(2);  // "需求墙"
  scope.clock->advanceSeconds(9);
  shell.reset();
  ASSERT_TRUE(test::waitUntil([&] { return scope.sink->events.back().name == "bottom_tab_stay"; }));
  const auto& last = scope.sink->events.back().params;
  EXPECT_EQ(*last.find("tab_key"), QVariant(QStringLiteral("feature_request")));
  EXPECT_EQ(*last.find("leave_reason"), QVariant(QStringLiteral("unmount")));
  EXPECT_EQ(*last.find("duration_seconds"), QVariant(9));
}

TEST_F(MainShellTabAnalyticsTest, SwitchedOffTheShellSendsNothing) {
  // The same sink stays installed with collection off, so anything still sent would be caught.
  AnalyticsService::instance().resetForTesting(scope.sink, /*collect=*/false);
  {
    MainShellModel shell(container, &router);
    // There is no event to wait for, so a fixed pause gives the first-frame events time to appear
    // if they were sent.
    QTest::qWait(20);
    shell.pressTab(1);
    shell.pressTab(0);
  }
  // The stay event of a destroyed shell can arrive late, so this pause comes after the block.
  QTest::qWait(20);
  EXPECT_TRUE(scope.sink->empty());
}

}  // namespace
