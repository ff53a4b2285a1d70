/*
 * Checks that Comment::fromJson accepts loosely typed fields, reads nested replies the same way,
 * and that copyWith changes only the fields it is given.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/areas/comments/comment_model.h"

namespace pellbrook {
namespace {

TEST(CommentModelTest, ReadsLenientlyWithPascalCaseFirst) {
  const Json raw = Json::parse(R"({"id":12,"content":"好题","UserId":null,"userId":"u1","ObjectId":"q1",
      "objectId":"ignored","like":"3","replyCount":3.5,"createTime":"2026-01-01",
      "replies":[{"id":"r1","UserId":7,"content":"同意"}],"parentId":null})");
  // Numeric ids become texts, and a null UserId gives way to userId. The text "3" is accepted as a
  // count.
  const Comment c = Comment::fromJson(raw);
  EXPECT_EQ(c.id, QStringLiteral("12"));
  EXPECT_EQ(c.userId, QStringLiteral("u1"));
  EXPECT_EQ(c.objectId, QStringLiteral("q1"));
  EXPECT_EQ(c.like, 3);
  EXPECT_EQ(c.replyCount, 0);  // a fraction is not a count
  EXPECT_FALSE(c.userName);
  EXPECT_FALSE(c.parentId);
  ASSERT_TRUE(c.replies);
  EXPECT_EQ(c.replies->front().userId, QStringLiteral("7"));
  // A missing parentId in the reply reads as an empty text, whereas the explicit null of the outer
  // comment reads as no value.
  EXPECT_EQ(c.replies->front().parentId, QString());

  EXPECT_EQ(Comment::fromJson(Json::object()), Comment{});
  // Replies that are not a list are an error, not an empty result.
  EXPECT_THROW(Comment::fromJson(Json::parse(R"({"replies":"x"})")), std::invalid_argument);

  // Returns a changed copy; fields left out of the braces keep their values.
  const Comment edited = c.copyWith({.content = QStringLiteral("改"), .like = 4});
  EXPECT_EQ(edited.content, QStringLiteral("改"));
  EXPECT_EQ(edited.like, 4);
  EXPECT_EQ(edited.copyWith({}).content, QStringLiteral("改"));
}

}  // namespace
}  // namespace pellbrook
