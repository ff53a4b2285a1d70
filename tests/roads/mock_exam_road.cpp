// A mock exam as a user sits it: started, answered, left half way (the
// answers stay on this machine and the exam is listed with 继续), continued
// with its answers, handed in, and its result shown.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, AMockExamLeftHalfWayKeepsItsAnswersAndIsHandedInLater) {
  road.start();
  road.click("模拟考试");
  road.click("开始考试");
  road.waitFor("第 1 题", 20s);
  road.choose("第 1 题", 0);
  road.choose("第 2 题", 1);
  road.waitForContaining("已答: 2 ");

  // Leaving asks first, and says the answers are kept.
  road.back();
  road.waitFor("离开考试");
  road.waitForContaining("已答 2 题，作答已保存在本机");
  road.click("离开");
  road.waitFor("开始考试");
  road.click("继续");
  road.waitForContaining("已答: 2 ", 20s);

  // The card's square takes the user to a question.
  road.click("第3题");
  road.choose("第 3 题", 0);
  road.waitForContaining("已答: 3 ");
  road.click("提交考试");
  road.click("确认提交");
  road.waitFor("考试结果", 20s);
  road.waitFor("题目正确");
  road.waitFor("查看错题");

  // Back on the entry page the exam is a record to look at again.
  road.back();
  road.waitFor("开始考试");
  road.waitFor("回看");
}

}  // namespace
}  // namespace pellbrook::roads
