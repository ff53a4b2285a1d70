// Signing out: the pages a member saw show the guest's state, never the
// member's (the wall's votes, the hub, the 我 tab).
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, AfterSignOutTheWallTheHubAndTheMeTabShowTheGuest) {
  road.start();
  road.registerAndSignIn("13700000003", "road-pass-3", "墙上同学");

  // The member votes on the wall and opens the hub.
  road.openTab("需求墙");
  road.click("支持 62");
  road.waitFor("操作成功");
  road.openTab("互助");
  road.waitFor("我的金币");

  road.signOut();
  road.waitGone("墙上同学");

  road.openTab("需求墙");
  road.waitFor("支持 63");
  road.waitGone("已支持 63");
  road.expectAGuest();
}

}  // namespace
}  // namespace pellbrook::roads
