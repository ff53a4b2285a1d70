/*
 * Checks, without a server or a page model, how one parsed message becomes a navigation target
 * (messageTarget) and a row of display values (messageRow). Both tests run tables of JSON bodies
 * through messageOf, which parses them against a fixed time, and compare the outcome with what the
 * list should show.
 */
#include "ui/pages/message/message_rows.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// A fixed time, given to both the parsing and the row, keeps the time texts independent of the day
// the test runs.
const QDateTime kRowsNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

MessageItem messageOf(const char* json) { return MessageItem::fromJson(Json::parse(json), kRowsNow); }

TEST(MessageRowsTest, TheTargetIsTheCheckInDayThenTheQuestionThenNothing) {
  using Kind = MessageTarget::Kind;
  struct Case {
    const char* what;
    const char* json;
    MessageTarget target;
  };
  // Blank and padded ids differ: "  " counts as no question, while " q1" keeps its leading space
  // in the path. Query values are percent-encoded, so the subject "s 1&x" becomes "s%201%26x" and
  // its & cannot start a new parameter. The check-in day wins over a question id, but only when
  // targetType and a subject are both present.
  const Case cases[] = {
      {"a reply", R"({"questionId":"q1"})", {Kind::location, "/question/q1"}},
      {"a reply keeps the id as sent", R"({"questionId":" q1"})", {Kind::location, "/question/ q1"}},
      {"a reply without a question is plain text", R"({"questionId":"  "})", {Kind::none, ""}},
      {"a check-in like with a day",
       R"({"type":"like","targetType":"dailyPractice","subjectId":"s 1&x","dayKey":"2026-03-09","questionId":"q1"})",
       {Kind::location, "/daily_practice?subjectId=s%201%26x&dayKey=2026-03-09"}},
      {"a check-in like without a day", R"({"type":"like","targetType":"dailyPractice","subjectId":"s1"})",
       {Kind::location, "/daily_practice?subjectId=s1"}},
      {"a check-in like without a subject falls back to the question",
       R"({"type":"like","targetType":"dailyPractice","questionId":"q2"})", {Kind::location, "/question/q2"}},
      {"a check-in like marked only by its type opens its question",
       R"({"type":"dailyPracticeLike","subjectId":"s1","questionId":"q3"})", {Kind::location, "/question/q3"}},
      {"a like without any target", R"({"type":"like"})", {Kind::none, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageTarget(messageOf(c.json)), c.target) << c.what;
  }
}

TEST(MessageRowsTest, RowsSayWhatHappenedAndWhere) {
  struct Case {
    const char* json;
    const char* action;
    const char* footer;
    const char* quote;  // "" for none
  };
  // Tags are removed from question titles but entities stay as sent: "<b>进程</b>调度 &lt;1&gt;" ends
  // as "进程调度 &lt;1&gt;". A check-in like uses its title as the workspace name, and a default name
  // when it has none.
  const Case cases[] = {
      {R"({"questionTitle":"<b>进程</b>调度 &lt;1&gt;","parentContent":"我的评论","replyContent":"回复"})", "回复了你的评论",
       "题目：进程调度 &lt;1&gt;", "我的评论"},
      {R"({"type":"like","questionTitle":"<i>题</i>","commentContent":"被赞"})", "赞了你的评论", "题目：题", "被赞"},
      {R"({"type":"like","targetType":"dailyPractice","questionTitle":"软设工作区"})", "赞了你的打卡日志",
       "工作区：软设工作区", ""},
      {R"({"type":"dailyPracticeLike"})", "赞了你的打卡日志", "工作区：每日打卡", ""},
  };
  for (const Case& c : cases) {
    const QVariantMap row = messageRow(messageOf(c.json), kRowsNow);
    EXPECT_EQ(row.value("action").toString(), QString::fromUtf8(c.action)) << c.json;
    EXPECT_EQ(row.value("footer").toString(), QString::fromUtf8(c.footer)) << c.json;
    // An empty expected quote also means that hasQuote must be false, so the row cannot claim a
    // quote and leave it blank.
    EXPECT_EQ(row.value("hasQuote").toBool(), *c.quote != '\0') << c.json;
    EXPECT_EQ(row.value("quote").toString(), QString::fromUtf8(c.quote)) << c.json;
  }
  // A notice about no question: no "题目：" line, and nothing to open.
  const QVariantMap notice = messageRow(messageOf(R"({"id":"n1","replyContent":"欢迎"})"), kRowsNow);
  EXPECT_EQ(notice.value("footer").toString(), QString());
  EXPECT_FALSE(notice.value("canOpen").toBool());
  EXPECT_EQ(notice.value("id").toString(), "n1");
  const QVariantMap reply = messageRow(messageOf(R"({"replyContent":"好","isRead":true})"), kRowsNow);
  EXPECT_TRUE(reply.value("hasReplyText").toBool());
  EXPECT_FALSE(reply.value("unread").toBool());
  EXPECT_EQ(reply.value("time").toString(), "刚刚") << "no time: read just now";
  // A message without any fields still gives a row, and counts as unread because isRead is absent.
  EXPECT_TRUE(messageRow(messageOf("{}"), kRowsNow).value("unread").toBool());
}

}  // namespace
}  // namespace pellbrook
