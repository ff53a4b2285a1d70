/*
 * Checks how messages are read from JSON and how their times and titles are turned into display
 * text. The current time is passed into each call that needs it, so default times and relative
 * texts can be compared exactly. One message falls back to defaults for missing fields, whereas a
 * page leaves out elements of the wrong kind and keeps the others.
 */
#include "data/areas/messages/message_records.h"

#include <gtest/gtest.h>

#include "core/json/json_fields.h"
#include "support/fixed_shown_time_zone.h"

namespace pellbrook {
namespace {

const QDateTime kMessagesNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

TEST(MessageRecordsTest, AMessageTakesTheDefaultsForWhatIsMissing) {
  // An empty object shows the defaults: the type is "reply", the message is unread, and its time
  // is the moment passed in.
  const MessageItem item = MessageItem::fromJson(Json::object(), kMessagesNow);
  EXPECT_EQ(item.type, "reply");
  EXPECT_TRUE(item.isReply());
  EXPECT_EQ(item.createTime, kMessagesNow);
  EXPECT_FALSE(item.isRead);
  EXPECT_FALSE(item.replyContent.has_value());
  EXPECT_FALSE(item.parentContent.has_value());
  EXPECT_FALSE(item.commentContent.has_value());

  // An explicit null for replyContent must read as absent, not as an empty text. The 11:30 UTC
  // here is also what the zoneless 19:30 further down has to come out as.
  const MessageItem full = MessageItem::fromJson(Json::parse(R"({
      "id":"m1","type":"like","questionTitle":"T","questionId":"q1","userName":"小青",
      "createTime":"2026-03-10T11:30:00Z","isRead":true,"commentContent":"我的评论","subjectId":"s",
      "dayKey":"2026-03-09","targetType":"dailyPractice","replyContent":null})"),
                                                 kMessagesNow);
  EXPECT_EQ(full.id, "m1");
  EXPECT_FALSE(full.isReply());
  EXPECT_TRUE(full.isRead);
  EXPECT_EQ(full.commentContent, QString("我的评论"));
  EXPECT_FALSE(full.replyContent.has_value());
  EXPECT_EQ(full.createTime, QDateTime(QDate(2026, 3, 10), QTime(11, 30), Qt::UTC));
  EXPECT_TRUE(full.targetsDailyPractice());

  // Without a zone the time is the server's (UTC+8).
  EXPECT_EQ(MessageItem::fromJson(Json::parse(R"({"createTime":"2026-03-10 19:30:00"})"), kMessagesNow).createTime,
            full.createTime);
  // A time that cannot be parsed is treated like a missing one, so the message is kept with the
  // current time.
  const MessageItem unreadable = MessageItem::fromJson(Json::parse(R"({"createTime":"昨天"})"), kMessagesNow);
  EXPECT_EQ(unreadable.createTime, kMessagesNow);
}

TEST(MessageRecordsTest, AnElementOfTheWrongKindIsLeftOutAndTheRestKept) {
  // The second element has a number as id, the third is no object and the fourth has a text as
  // isRead. These are not converted: each drops its whole element, which leaves "a" and "e".
  const Json data = Json::parse(R"({"messages":[{"id":"a"},{"id":7},5,{"isRead":"yes"},{"id":"e","isRead":false}]})");
  const auto items = readMessagePage(data, kMessagesNow);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "a");
  EXPECT_EQ(items[1].id, "e");
  EXPECT_TRUE(readMessagePage(Json::object(), kMessagesNow).empty());
  EXPECT_TRUE(readMessagePage(Json(), kMessagesNow).empty());
}

TEST(MessageRecordsTest, RelativeTimesCountWholeUnitsAndShowTheDateFromAWeek) {
  struct Case {
    qint64 secondsAgo;
    const char* text;
  };
  // The values sit on both sides of each change of unit: 3599 seconds is still 59 minutes, 3600 is
  // one hour. A time in the future, here 300 seconds ahead, also reads as just now. Exactly seven
  // days before 10 March gives the date 3 March.
  const Case cases[] = {
      {-300, "刚刚"},           {0, "刚刚"},           {59, "刚刚"},
      {60, "1分钟前"},          {59 * 60 + 59, "59分钟前"}, {3600, "1小时前"},
      {24 * 3600 - 1, "23小时前"}, {24 * 3600, "1天前"},   {7 * 24 * 3600 - 1, "6天前"},
      {7 * 24 * 3600, "2026-03-03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageRelativeTime(kMessagesNow.addSecs(-c.secondsAgo), kMessagesNow), QString::fromUtf8(c.text))
        << c.secondsAgo;
  }
  // The date is the device's: 23:30 UTC is already the next day at UTC+8,
  // whatever zone the time came in.
  const QDateTime utc(QDate(2026, 2, 1), QTime(23, 30), Qt::UTC);
  // In UTC the date stays 1 February even when the same instant arrives with a +8 offset. Once the
  // shown zone is Shanghai, 23:30 becomes 07:30 on the 2nd.
  test::FixedShownTimeZone shownIn("UTC");
  EXPECT_EQ(messageRelativeTime(utc, kMessagesNow), "2026-02-01");
  EXPECT_EQ(messageRelativeTime(utc.toOffsetFromUtc(8 * 3600), kMessagesNow), "2026-02-01");
  shownIn.set("Asia/Shanghai");
  EXPECT_EQ(messageRelativeTime(utc, kMessagesNow), "2026-02-02");
}

TEST(MessageRecordsTest, MarkupTagsGoAndEntitiesStay) {
  // In "x < y" no tag is closed, so the text must survive whole. Removed tags leave no space
  // behind: "a<br/>b" becomes "ab".
  const std::pair<const char*, const char*> cases[] = {
      {"<b>粗体</b>题目", "粗体题目"},
      {"A &amp; B", "A &amp; B"},
      {"x < y", "x < y"},
      {"<p>a<br/>b</p>", "ab"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(stripMarkupTags(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
}  // namespace pellbrook
