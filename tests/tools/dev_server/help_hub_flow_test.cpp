/*
 * Drives the help hub's page model against a live dev server, with the router and the state
 * container wired as the app would have them. The fixture signs a member in through the user
 * notifier and replaces the opener of external links with a recorder, so no real link is opened.
 * The single test claims rewards first, following balance, messages and opened links, and then
 * presses each navigation action from the hub and compares the route.
 */
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/areas/gold/gold_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/help/help_page_model.h"

namespace pellbrook {
namespace {

const QString kHubPhone = QStringLiteral("13600006363");
const QString kHubPassword = QStringLiteral("help-hub-1");

// The help hub as a member uses it against the dev server: both one-tap
// rewards (the balance follows), then the ledger, the market's tabs and the
// upload form opened from the hub.
class HelpHubFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, so the flag is in place before the fixture does any of its
    // work.
    showHideInfo = true;
    DevServerTest::SetUp();
    registerAccount(kHubPhone, kHubPassword);
    // The overrides below capture this borrowed pointer and may run later, when a provider is
    // first read. The container is therefore disposed before the base class tears down.
    ApiClient* c = client.get();
    opener = std::make_shared<test::RecordingOpener>();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(), currentUserWithoutAnalytics(), state::overrideWithValue(sharedPreferencesProvider, prefs),
        goldApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<GoldApiService>(*c); }),
        initApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<InitApiService>(*c); }),
        state::overrideWithValue(externalLinkOpenerProvider, std::shared_ptr<ExternalLinkOpener>(opener))});
    user = container->read(currentUserProvider);
    // A fatal failure in SetUp() skips the test body, but TearDown() still runs, which is why that
    // one checks the container.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    test::waitFor(user->login(kHubPhone, kHubPassword));
    ASSERT_TRUE(user->formalAccount());
  }
  void TearDown() override {
    user.reset();
    if (container) container->dispose();
    DevServerTest::TearDown();
  }

  std::shared_ptr<test::RecordingOpener> opener;
  std::shared_ptr<state::Container> container;
  std::shared_ptr<CurrentUserNotifier> user;
  AppRouter router{buildRouteTable()};
};

TEST_F(HelpHubFlowTest, AMemberEarnsGoldByBothClaimsAndReachesEveryDoorOfTheHub) {
  router.go(QStringLiteral("/help"));
  HelpPageModel hub(container, &router);
  QStringList said;
  // Collects the hub's messages in order, so the whole conversation can be compared at once after
  // the third claim.
  QObject::connect(&hub, &PageModel::message, &hub,
                   [&said](const QString& text, PageModel::MessageKind) { said << text; });
  ASSERT_TRUE(test::waitUntil([&] { return hub.showReviewReward(); })) << "the server's flag offers the review";
  // The checks count from this balance and do not assume that a new member starts at zero.
  const qint64 start = hub.balance();

  test::waitFor(hub.claimReward(HelpPageModel::Reward::Review));
  EXPECT_EQ(hub.balance(), start + 50);
  test::waitFor(hub.claimReward(HelpPageModel::Reward::Douyin));
  EXPECT_EQ(hub.balance(), start + 100);
  // The same day again: nothing more, and said so, with nothing opened over it.
  test::waitFor(hub.claimReward(HelpPageModel::Reward::Douyin));
  EXPECT_EQ(hub.balance(), start + 100);
  // The two paid claims ask the member to come back and refresh; the third says the reward was
  // already taken.
  EXPECT_EQ(said, (QStringList{QStringLiteral("评论成功后，请返回应用，刷新金币"),
                               QStringLiteral("关注成功后，请返回应用，刷新金币"),
                               QStringLiteral("今日已领取抖音奖励")}));
  // One link for each paid claim. The repeated claim opened none, or this would be 3.
  EXPECT_EQ(opener->opened.size(), 2);

  struct Door {
    void (HelpPageModel::*press)();
    const char* location;
  };
  // Three of the actions lead to the same market page and differ only in the tab number, so the
  // query is part of the comparison.
  const Door doors[] = {{&HelpPageModel::openGoldHistory, "/gold-history"},
                        {&HelpPageModel::browseAllResources, "/resource_market?tab=0"},
                        {&HelpPageModel::openPurchased, "/resource_market?tab=1"},
                        {&HelpPageModel::openMyUploads, "/resource_market?tab=2"},
                        {&HelpPageModel::openUploadForm, "/resource_upload"}};
  for (const Door& door : doors) {
    // Back to the hub before each press, so a press that does nothing leaves "/help" and fails
    // instead of passing on the previous location.
    router.go(QStringLiteral("/help"));
    (hub.*door.press)();
    EXPECT_EQ(router.location(), QString::fromLatin1(door.location));
  }
}

}  // namespace
}  // namespace pellbrook
