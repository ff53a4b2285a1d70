/*
 * Checks how feature requests, their comments and the server's replies around them are turned from
 * JSON into records and back. Most tests start from one complete sample and change a single key,
 * so a failure points at that key. The first group covers the records' own fromJson and toJson,
 * the second the functions that take a whole reply with success, data and message. A malformed
 * record is expected to surface as std::invalid_argument and a refused action as ServiceError. The
 * time test sets the shown time zone itself, so its results do not depend on the machine it runs
 * on.
 */
#include "data/areas/feature_requests/feature_request_records.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "support/fixed_shown_time_zone.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// Holds every key with a value, because the round trip compares toJson() with this whole object: a
// key the record starts writing must be added here as well. The empty userAvatar shows that an
// empty text is accepted where a missing key is not.
Json requestJson() {
  return Json::parse(R"({"id":"r1","title":"夜间模式","description":"晚上刷题太亮","status":2,"userId":"u1",
      "userName":"小青","userAvatar":"","voteCount":12,"commentCount":3,"viewCount":40,"tags":"界面,优化",
      "priority":5,"isTop":true,"createTime":"2024-05-01T08:05:00","hasVoted":true,"adminReply":"排期中",
      "replyTime":"2024-05-02T09:00:00"})");
}

// The two reply keys are null rather than left out, since toJson() of a comment that answers
// nobody is expected to write both of them as null.
Json commentJson() {
  return Json::parse(R"({"id":"c1","requestId":"r1","userId":"u2","userName":"阿岚","userAvatar":"a.png",
      "content":"支持","parentId":null,"replyToUserName":null,"createTime":"2024-05-03T10:00:00+08:00"})");
}

// Takes the base by value, so each call edits its own copy and the samples stay independent.
// Replaces the key, or adds it when it is not there.
Json with(Json base, const char* key, Json value) {
  base[key] = std::move(value);
  return base;
}

// Can be nested to drop several keys, as the comment test does with parentId and replyToUserName.
Json without(Json base, const char* key) {
  base.erase(key);
  return base;
}

TEST(FeatureRequestRecordTest, ReadsEveryFieldAndWritesTheSameKeysBack) {
  const FeatureRequest r = FeatureRequest::fromJson(requestJson());
  EXPECT_EQ(r.id, QStringLiteral("r1"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.voteCount, 12);
  EXPECT_EQ(r.tags, QStringLiteral("界面,优化"));
  EXPECT_TRUE(r.isTop);
  EXPECT_EQ(r.hasVoted, std::optional<bool>(true));
  EXPECT_EQ(r.adminReply, std::optional<QString>(QStringLiteral("排期中")));
  // Comparing whole objects also covers the keys without a check of their own, such as viewCount
  // and replyTime, and catches a key too many in the output.
  EXPECT_EQ(r.toJson(), requestJson());
  EXPECT_EQ(FeatureRequest::fromJson(r.toJson()), r);

  const FeatureRequestComment c = FeatureRequestComment::fromJson(commentJson());
  EXPECT_EQ(c.content, QStringLiteral("支持"));
  EXPECT_FALSE(c.parentId.has_value());
  EXPECT_EQ(c.toJson(), commentJson());
}

struct CounterCase {
  const char* name;
  Json value;
  qint64 read;
};

// The fraction is cut toward zero, not rounded and not floored: 12.9 gives 12 and -3.5 gives -3,
// where flooring would give -4. Negative numbers are kept, even for a status or a count.
TEST(FeatureRequestRecordTest, CountersTakeAnyNumberAndKeepItsIntegerPart) {
  const std::vector<CounterCase> cases{
      {"fraction", Json(12.9), 12},     {"negative fraction", Json(-3.5), -3}, {"whole float", Json(7.0), 7},
      {"integer", Json(40), 40},        {"negative", Json(-1), -1},
  };
  for (const char* key : {"status", "voteCount", "commentCount", "viewCount", "priority"}) {
    for (const CounterCase& c : cases) {
      // Reading the result through toJson() lets one loop reach each counter by its JSON key
      // instead of naming five members.
      const Json read = FeatureRequest::fromJson(with(requestJson(), key, c.value)).toJson();
      EXPECT_EQ(read[key].get<qint64>(), c.read) << key << ": " << c.name;
    }
  }
}

struct BrokenCase {
  const char* name;
  Json value;
};

// Covers the strict side of reading: a required key must be there with the right type, and nothing
// is converted. The text "2" is no status and the number 1 is no isTop. hasVoted and adminReply
// may be missing, but a value of the wrong type in them still fails the whole record.
TEST(FeatureRequestRecordTest, AMissingOrMistypedRequiredKeyFailsTheRecord) {
  std::vector<BrokenCase> cases{{"not an object", Json::array({requestJson()})},
                                {"text", Json("r1")},
                                {"status as text", with(requestJson(), "status", "2")},
                                {"voteCount as bool", with(requestJson(), "voteCount", true)},
                                {"isTop as number", with(requestJson(), "isTop", 1)},
                                {"id as number", with(requestJson(), "id", 1)},
                                {"tags null", with(requestJson(), "tags", nullptr)},
                                {"hasVoted as text", with(requestJson(), "hasVoted", "true")},
                                {"adminReply as number", with(requestJson(), "adminReply", 3)}};
  // hasVoted, adminReply and replyTime are left out of this list on purpose, because a record
  // without them is valid. A new required field belongs here.
  for (const char* key : {"id", "title", "description", "status", "userId", "userName", "userAvatar", "voteCount",
                          "commentCount", "viewCount", "tags", "priority", "isTop", "createTime"}) {
    // The key doubles as the case's name. It points to a string literal, so it stays valid after
    // this loop has ended.
    cases.push_back({key, without(requestJson(), key)});
  }
  for (const BrokenCase& c : cases) {
    // The exact type matters: the JSON library's own type errors do not derive from
    // std::invalid_argument, so one that escaped unconverted would fail here.
    EXPECT_THROW(FeatureRequest::fromJson(c.value), std::invalid_argument) << c.name;
  }

  std::vector<BrokenCase> comments{{"not an object", Json(nullptr)},
                                   {"id as number", with(commentJson(), "id", 7)},
                                   {"parentId as number", with(commentJson(), "parentId", 7)}};
  // parentId and replyToUserName are not listed, since a comment may come without them. The case
  // above shows that parentId must still be a text when it is given.
  for (const char* key : {"id", "requestId", "userId", "userName", "userAvatar", "content", "createTime"}) {
    comments.push_back({key, without(commentJson(), key)});
  }
  for (const BrokenCase& c : comments) {
    EXPECT_THROW(FeatureRequestComment::fromJson(c.value), std::invalid_argument) << c.name;
  }
}

// The first round erases the three keys, the second sets them to null, and both must read the
// same. An unknown vote stays apart from a "no" in hasVoted, while voted() folds both into false.
TEST(FeatureRequestRecordTest, TheLastThreeMayBeAbsentOrNull) {
  for (const bool absent : {true, false}) {
    Json value = requestJson();
    for (const char* key : {"hasVoted", "adminReply", "replyTime"}) {
      if (absent) value.erase(key);
      else value[key] = nullptr;
    }
    const FeatureRequest r = FeatureRequest::fromJson(value);
    EXPECT_FALSE(r.hasVoted.has_value());
    EXPECT_FALSE(r.voted());
    EXPECT_FALSE(r.adminReply.has_value());
    EXPECT_FALSE(r.replyTime.has_value());
    // On writing, an unknown vote does not turn into false.
    EXPECT_TRUE(r.toJson()["hasVoted"].is_null());
  }
  Json reply = with(commentJson(), "parentId", "c0");
  reply["replyToUserName"] = "小青";
  EXPECT_EQ(FeatureRequestComment::fromJson(reply).parentId, std::optional<QString>(QStringLiteral("c0")));
  // Absent keys come back as null, so a comment without the two keys writes the same JSON as the
  // sample that has them as null.
  EXPECT_EQ(FeatureRequestComment::fromJson(without(without(commentJson(), "parentId"), "replyToUserName")).toJson(),
            commentJson());
}

// Codes 0 to 4 have their own label. 5 and -1 lie just outside that range on either side and 7
// well beyond it, and all three fall back to the unknown label instead of failing.
TEST(FeatureRequestRecordTest, StatusLabelsNameFiveCodesAndEveryOtherIsUnknown) {
  const std::vector<std::pair<qint64, const char*>> labels{{0, "审核中"}, {1, "待处理"}, {2, "进行中"}, {3, "已完成"},
                                                           {4, "已拒绝"}, {5, "未知"},   {7, "未知"},   {-1, "未知"}};
  for (const auto& [code, label] : labels) EXPECT_EQ(featureRequestStatusLabel(code), QString::fromUtf8(label)) << code;
}

struct ListCase {
  const char* name;
  Json reply;
  std::vector<QString> ids;  // empty with `fails` unset: an empty list
  // When set, the read must throw, and `ids` is not compared.
  bool fails = false;
};

// Wraps data in the envelope of a successful reply. Despite its name it takes any JSON value, and
// the detail tests pass a single request through it.
Json listReply(Json data) { return Json{{"success", true}, {"data", std::move(data)}, {"message", nullptr}}; }

// Separates an empty answer from a broken one. Data that is no array, whether null, absent, an
// object or a text, gives an empty list. An array with one bad element fails as a whole, so the
// good first record is not returned alone. success must be the boolean true: the text "true" fails
// like false or a missing key.
TEST(FeatureRequestRepliesTest, ListRepliesReadAllOrNothing) {
  const std::vector<ListCase> cases{
      {"two records", listReply(Json::array({requestJson(), with(requestJson(), "id", "r2")})), {"r1", "r2"}},
      {"data null", listReply(nullptr), {}},
      {"data absent", Json{{"success", true}}, {}},
      {"data an object", listReply(Json::object({{"list", Json::array({requestJson()})}})), {}},
      {"data a text", listReply("none"), {}},
      {"one without isTop", listReply(Json::array({requestJson(), without(requestJson(), "isTop")})), {}, true},
      {"an element that is no object", listReply(Json::array({requestJson(), "r2"})), {}, true},
      {"success as text", Json{{"success", "true"}, {"data", Json::array({requestJson()})}}, {}, true},
      {"success false", Json{{"success", false}, {"data", Json::array({requestJson()})}}, {}, true},
      {"no success", Json{{"data", Json::array({requestJson()})}}, {}, true},
  };
  for (const ListCase& c : cases) {
    try {
      std::vector<QString> ids;
      for (const FeatureRequest& r : readFeatureRequestList(c.reply)) ids.push_back(r.id);
      // Reached only when the read returned, so a case that should have failed is reported here.
      // EXPECT_FALSE does not throw, which keeps the catch below for the read itself.
      EXPECT_FALSE(c.fails) << c.name;
      EXPECT_EQ(ids, c.ids) << c.name;
    } catch (const std::exception&) {
      // Catches the base class because the cases mix refused replies with malformed records, and
      // this test does not fix which exception each one raises.
      EXPECT_TRUE(c.fails) << c.name;
    }
  }
}

// The same all-or-nothing rule for comments: null or absent data is an empty list, while one
// comment without content fails the list.
TEST(FeatureRequestRepliesTest, CommentListsReadLikeRequestLists) {
  EXPECT_EQ(readFeatureRequestComments(listReply(Json::array({commentJson()}))).size(), 1u);
  EXPECT_TRUE(readFeatureRequestComments(listReply(nullptr)).empty());
  EXPECT_TRUE(readFeatureRequestComments(Json{{"success", true}}).empty());
  EXPECT_THROW(readFeatureRequestComments(listReply(Json::array({commentJson(), without(commentJson(), "content")}))),
               std::invalid_argument);
}

// When data is absent or null, the record is read from the reply's top level, where the additional
// success key does no harm.
TEST(FeatureRequestRepliesTest, ADetailWithoutDataIsReadFromTheReplyItself) {
  EXPECT_EQ(readFeatureRequestDetail(listReply(requestJson())).id, QStringLiteral("r1"));
  Json flat = requestJson();
  flat["success"] = true;
  EXPECT_EQ(readFeatureRequestDetail(flat).title, QStringLiteral("夜间模式"));
  flat["data"] = nullptr;
  EXPECT_EQ(readFeatureRequestDetail(flat).title, QStringLiteral("夜间模式"));
  // With no data the reply itself is taken as the record, and it fails for lack of the required
  // keys.
  EXPECT_THROW(readFeatureRequestDetail(Json{{"success", true}}), std::invalid_argument);
  // A list in data is not unpacked, even when it holds exactly one valid request.
  EXPECT_THROW(readFeatureRequestDetail(listReply(Json::array({requestJson()}))), std::invalid_argument);
}

struct RefusalCase {
  const char* name;
  Json reply;
  QString shown;  // what friendlyErrorMessage makes of it
};

TEST(FeatureRequestRepliesTest, ARefusalSpeaksInTheServersMessageElseInAGeneralText) {
  // The expected general text comes from the same function as the shown one, so the test does not
  // repeat its wording and survives a change to it.
  const QString general = friendlyErrorMessage(QStringLiteral("Failed to vote"));
  const std::vector<RefusalCase> cases{
      {"message", Json{{"success", false}, {"message", "请先登录"}}, QStringLiteral("请先登录")},
      {"message null", Json{{"success", false}, {"message", nullptr}}, general},
      {"no message", Json{{"success", false}}, general},
      {"not an object", Json::array(), general},
  };
  for (const RefusalCase& c : cases) {
    try {
      requireFeatureRequestSuccess(c.reply, QStringLiteral("Failed to vote"));
      // Without this line a refusal that throws nothing would pass unnoticed. An exception of
      // another type leaves the loop and fails the test.
      ADD_FAILURE() << c.name << " was taken as a yes";
    } catch (const ServiceError& e) {
      EXPECT_EQ(friendlyErrorMessage(errorText(e)), c.shown) << c.name;
    }
  }
  // Only success counts here: null data is no obstacle, and the second argument is just the text
  // used for a failure.
  EXPECT_NO_THROW(requireFeatureRequestSuccess(Json{{"success", true}, {"data", nullptr}}, QStringLiteral("x")));
}

TEST(FeatureRequestRepliesTest, TimesShowInTheDevicesZoneAndNothingForAnUnreadableOne) {
  // Each row holds the server's text, whether the time is shown, the device's zone and the
  // expected text. A text without a zone is read as UTC+8, so 07:05 on May 1 shows in UTC as 23:05
  // on April 30. The date-only form converts before it drops the time: 02:15+08:00 on January 1 is
  // 18:15 UTC the day before, hence 2024-12-31. Seconds and fractions are not shown.
  const std::vector<std::tuple<const char*, bool, const char*, const char*>> cases{
      {"2024-05-01T08:05:00", false, "Asia/Shanghai", "2024-05-01"},  // no zone: the server's
      {"2024-05-01T07:05:00", true, "UTC", "2024-04-30 23:05"},
      {"2024-05-01T23:30:00Z", true, "UTC", "2024-05-01 23:30"},
      {"2024-05-01T23:30:00Z", true, "Asia/Shanghai", "2024-05-02 07:30"},
      {"2024-05-01T23:30:00.125-05:00", true, "UTC", "2024-05-02 04:30"},
      {"2024-12-31T22:15:00+08:00", false, "Asia/Shanghai", "2024-12-31"},
      {"2024-12-31T22:15:00+08:00", false, "UTC", "2024-12-31"},
      {"2025-01-01T02:15:00+08:00", false, "UTC", "2024-12-31"},
      {"", false, "UTC", ""},
      {"昨天", true, "UTC", ""},
      {"2024-13-01T00:00:00", false, "UTC", ""},
  };
  // Declared outside the loop so that the fixed zone lasts through all rows; set() then switches
  // it for each one.
  test::FixedShownTimeZone shownIn("UTC");
  for (const auto& [text, withTime, zone, shown] : cases) {
    shownIn.set(zone);
    EXPECT_EQ(featureRequestTimeText(QString::fromUtf8(text), withTime), QString::fromUtf8(shown)) << text << " in " << zone;
  }
}

}  // namespace
}  // namespace pellbrook
