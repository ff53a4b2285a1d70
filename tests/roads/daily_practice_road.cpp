// The daily check-in as a member walks it: the day's ten questions answered
// one after another, the result, the leaderboard from the result, and back.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

// Answers the question shown: A, or A and B confirmed on a question with
// several keys; then waits for the verdict.
void answerShownQuestion(Road& road) {
  if (road.sees("多选题：选出全部正确选项后确认")) {
    road.click("A");
    road.click("B");
    road.click("确认答案");
  } else {
    road.click("A");
  }
  road.waitForContaining("你的答案：");
}

TEST_F(RoadTest, AMemberFinishesTheDailyCheckInAndOpensTheLeaderboardFromTheResult) {
  // The size at which the leaderboard's card of the member once took the app down.
  road.options().windowSize = QSize(1280, 800);
  road.start();
  road.registerAndSignIn("13700000002", "road-pass-2", "打卡同学");
  road.openTab("练题");
  road.click("每日打卡");
  road.click("开始打卡");
  for (int question = 1; question <= 10; ++question) {
    SCOPED_TRACE(question);
    road.waitFor(QStringLiteral("%1/10").arg(question), 15s);
    road.waitFor(QStringLiteral("第 %1 题").arg(question));
    answerShownQuestion(road);
    if (question < 10) road.click("下一题");
  }
  road.waitFor("今日完成", 15s);
  road.waitFor("每日打卡已完成");
  // Twice: the member's own card is laid out anew each time.
  for (int visit = 0; visit < 2; ++visit) {
    road.click("查看排行榜");
    road.waitFor("每日打卡排行榜", 15s);
    road.waitFor("我的排名");
    road.waitFor("打卡同学");
    // The other period and back, as a curious member does, resizing the
    // window while the board loads.
    for (int look = 0; look < 6; ++look) {
      for (const char* period : {"近 30 天", "近 7 天"}) {
        road.click(period);
        for (int drag = 0; drag < 6; ++drag) road.resize(drag % 2 == 0 ? QSize(900, 600) : QSize(1280, 800));
        road.waitFor("我的排名");
      }
    }
    road.back();
    road.waitFor("今日完成");
  }
  road.click("返回每日打卡");
  road.waitFor("打卡日志");
}

}  // namespace
}  // namespace pellbrook::roads
