// The server goes away: pages say so and offer to try again; once it is back,
// trying again (重试, or the page's 刷新) shows the page's content.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, PagesShowTheirErrorWhileTheServerIsDownAndRecoverWhenItIsBack) {
  road.start();
  road.stopServer();

  // The wall, opened for the first time with no server.
  road.openTab("需求墙");
  road.waitFor("重试", 20s);
  road.restartServer();
  road.click("重试");
  road.waitFor("每日打卡提醒时间自定义", 15s);

  // The messages, refreshed from the app bar once the server is back.
  road.openTab("练题");
  road.stopServer();
  road.click("消息");
  road.waitFor("重试", 20s);
  road.restartServer();
  road.click("刷新");
  road.waitFor("暂无消息", 15s);
  road.back();
  road.waitFor("智能练题");
}

}  // namespace
}  // namespace pellbrook::roads
