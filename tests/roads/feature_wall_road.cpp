// Voting on the feature wall: the card shows the vote and its count at once,
// and still does when the wall comes again from the server.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, AVoteOnTheWallShowsAtOnceAndStaysAfterAReload) {
  road.start();
  road.registerAndSignIn("13700000005", "road-pass-5", "投票同学");

  road.openTab("需求墙");
  road.click("支持 62");
  road.waitFor("已支持 63");
  road.waitFor("操作成功");

  // The wall again from the server: another tab and back, then its refresh.
  road.openTab("练题");
  road.openTab("需求墙");
  road.waitFor("已支持 63");
  road.press(Qt::Key_F5);
  road.waitFor("已支持 63");
  road.waitGone("支持 62");

  // Taken back the same way.
  road.click("已支持 63");
  road.waitFor("支持 62");
  road.openTab("练题");
  road.openTab("需求墙");
  road.waitFor("支持 62");
  road.waitGone("已支持 63");
}

}  // namespace
}  // namespace pellbrook::roads
