// Practising a chapter: a new attempt, five answers (one with several keys
// where the set has one), back to the start page, whose progress moves.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, FiveAnswersInAChapterMoveTheStartPagesProgress) {
  road.start();
  road.waitFor("0/58");
  road.click("章节练题");
  road.click("计算机组成与体系结构");
  road.clickNear("练习", "数据表示");
  road.click("开始新练题");
  for (int question = 1; question <= 5; ++question) {
    SCOPED_TRACE(question);
    road.waitFor(QStringLiteral("%1/20").arg(question), 15s);
    road.waitFor(QStringLiteral("第 %1 题").arg(question));
    if (road.sees("多选题：选出全部正确选项后确认")) {
      road.click("A");
      road.click("B");
      road.click("确认答案");
    } else {
      road.click("A");
    }
    road.waitForContaining("你的答案：");
    if (question < 5) road.click("下一题");
  }
  // Esc back through the practice, the attempts and the chapters.
  for (int step = 0; step < 4 && !road.sees("智能练题"); ++step) road.press(Qt::Key_Escape);
  road.waitFor("智能练题");
  road.waitGone("0/58", 15s);
  // Every answer counted, the last one too.
  road.waitFor("5/58");
}

}  // namespace
}  // namespace pellbrook::roads
