/*
 * Checks that readCommentThread turns one flat list into first-level comments and a map of replies
 * keyed by the parent's id, cleaning texts and filling in names on the way.
 */
#include "data/areas/comments/comments_records.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json/json.h"

namespace pellbrook {
namespace {

// The flat list splits into first-level comments (in the server's order) and
// replies by their parent, texts cleaned and names never blank.
TEST(CommentsRecordsTest, TheFlatListSplitsIntoCommentsAndRepliesByParent) {
  // Inside the raw string the escapes are JSON's: \n and \t arrive as a real line break and tab,
  // which each become a space, and the doubled backslash arrives as a single one, which is
  // removed.
  const CommentThread thread = readCommentThread(Json::parse(R"([
      {"id":"c1","content":"第一行\n第二行\t完","userName":"小青","like":2},
      {"id":"r1","parentId":"c1","content":"同\\意","userName":"","parentUserName":"小青"},
      {"id":"c2","content":"好题","parentId":""},
      {"id":"r2","parentId":"c1","content":"再回","userName":"阿岚"}])"));
  ASSERT_EQ(thread.comments.size(), 2);
  EXPECT_EQ(thread.comments[0].id, "c1");
  EXPECT_EQ(thread.comments[0].content, "第一行 第二行 完");
  EXPECT_EQ(thread.comments[0].userName, QStringLiteral("小青"));
  EXPECT_EQ(thread.comments[0].like, 2);
  EXPECT_EQ(thread.comments[1].id, "c2") << "an empty parent is no parent";
  // c2 has no userName at all and r1 has an empty one; both end up as 匿名.
  EXPECT_EQ(thread.comments[1].userName, QStringLiteral("匿名"));

  // Both replies share one parent, so the map has a single key, and they keep the order of the
  // list although c2 stands between them.
  ASSERT_EQ(thread.replies.size(), 1);
  const QList<CommentReply> replies = thread.replies.value("c1");
  ASSERT_EQ(replies.size(), 2);
  EXPECT_EQ(replies[0].id, "r1");
  EXPECT_EQ(replies[0].content, "同意");
  EXPECT_EQ(replies[0].userName, QStringLiteral("匿名"));
  EXPECT_EQ(replies[0].parentId, "c1");
  EXPECT_EQ(replies[0].replyToUserName, QStringLiteral("小青"));
  EXPECT_EQ(replies[1].userName, QStringLiteral("阿岚"));

  EXPECT_TRUE(readCommentThread(Json::array()).comments.isEmpty());
  // An empty list is a valid thread, but another kind of value or an element that is no object
  // refuses the whole reply.
  EXPECT_THROW(readCommentThread(Json::object()), std::invalid_argument);
  EXPECT_THROW(readCommentThread(Json::array({"c1"})), std::invalid_argument);
}

}  // namespace
}  // namespace pellbrook
