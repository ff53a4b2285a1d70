// Every way out of the start page, as a guest and as a member: each home
// entry, each tab, the bell, search and the subject chooser opens its page,
// and its back arrow or Esc brings the user back to the start page.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

struct Way {
  const char* control;  // what the user clicks on the start page
  const char* shows;    // a text only the page opened shows
};

// The start page's entries and tools. 模拟机考 leaves for the exam maker's
// site and is not swept.
const Way kStartPageWays[] = {
    {"模拟考试", "开始考试"},
    {"每日打卡", "开始打卡"},
    {"必背100题", "我的积累板"},
    {"AI练题", "开始智能练题"},
    {"历年真题", "随机年份"},
    {"考点练题", "数据表示"},
    {"章节练题", "计算机组成与体系结构"},
    {"我的错题", "错题本"},
    {"我的收藏", "收藏夹"},
    {"我的笔记", "当前没有任何笔记"},
    {"我的草稿纸", "当前没有任何草稿纸"},
    {"秘籍", "软考报名与考试时间全攻略"},
    {"练题记录", "练题统计"},
    {"消息", "暂无消息"},
    {"搜索", "搜索题目关键字..."},
};

enum class LeaveBy { escape, backArrow };

void backToStartPage(Road& road, LeaveBy leave) {
  if (leave == LeaveBy::escape) {
    road.press(Qt::Key_Escape);
  } else {
    road.back();
  }
  road.waitGone("返回");
  road.waitFor("智能练题");
}

void sweepStartPage(Road& road, LeaveBy leave) {
  for (const Way& way : kStartPageWays) {
    SCOPED_TRACE(way.control);
    road.click(way.control);
    road.waitFor("返回");
    road.waitFor(way.shows);
    backToStartPage(road, leave);
  }
  // The subject chooser: a dialog over the start page, closed by Esc.
  road.click("软设");
  road.waitFor("选择科目");
  road.waitFor("中级 网络工程师");
  road.press(Qt::Key_Escape);
  road.waitGone("选择科目");
}

TEST_F(RoadTest, AGuestOpensEveryPageOfTheStartPageAndEveryTab) {
  road.start();
  sweepStartPage(road, LeaveBy::escape);
  road.openTab("资料");
  road.waitFor("资料下载");
  road.openTab("需求墙");
  road.waitFor("添加需求");
  road.expectAGuest();
  road.openTab("练题");
  road.waitFor("智能练题");
}

TEST_F(RoadTest, AMemberOpensEveryPageOfTheStartPageAndEveryTab) {
  road.start();
  road.registerAndSignIn("13700000001", "road-pass-1", "路上同学");
  road.openTab("我");
  road.waitFor("路上同学");
  road.openTab("互助");
  road.waitFor("我的金币");
  road.openTab("需求墙");
  road.waitFor("添加需求");
  road.openTab("资料");
  road.waitFor("资料下载");
  road.openTab("练题");
  road.waitFor("智能练题");
  sweepStartPage(road, LeaveBy::backArrow);
}

}  // namespace
}  // namespace pellbrook::roads
