/*
 * Exercises the comment thread of a question as two members and a guest, switching between them
 * with as(), which must run before any other call because it creates the comment service. Members
 * post, reply, like and delete, and the thread is then read back to check the counters and links
 * between entries. The server is restarted midway to show that comments are kept. Sample comments
 * are already in a thread, so sizes are compared with a count taken at the start.
 */
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Two members (13800000001 "新同学" and 13800000002) and a guest on the dev server's comment routes.
class CommentRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    // Phone and password both end in the member's number, which lets as() build the credentials
    // from n.
    registerAccount(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    registerAccount(QStringLiteral("13800000002"), QStringLiteral("secret-2"));
  }

  // Signs in as member `n` (1 or 2), or a guest (0); returns the user id.
  QString as(int n) {
    if (n == 0) {
      signInGuest("device-guest");
    } else {
      const Json reply = login(QStringLiteral("1380000000%1").arg(n), QStringLiteral("secret-%1").arg(n));
      EXPECT_EQ(reply["success"], true) << reply.dump();
      keepTokens(reply, false);
    }
    comments = std::make_unique<CommentApiService>(*client);
    const Json user = get(QStringLiteral("/v1/auth/user"));
    // The id is asked from the server with the new sign-in; it is an empty string if the reply
    // carries none.
    return QString::fromStdString(user["data"].value("id", std::string()));
  }

  Json thread(const char* questionId) { return test::waitFor(comments->getList(questionId)).data; }
  // The entry of `thread` with id `id`.
  static Json entry(const Json& list, const std::string& id) {
    // An id that isn't in the list gives a null Json, which the deletion check relies on.
    for (const Json& e : list) {
      if (e["id"] == id) return e;
    }
    return nullptr;
  }

  std::unique_ptr<CommentApiService> comments;
};

TEST_F(CommentRoutesTest, MembersPostReplyLikeAndDeleteTheirOwn) {
  const QString first = as(1);
  // Taken before the first post, so that the later sizes don't depend on how many samples the
  // server makes.
  const size_t samples = thread("q-new")["data"].size();
  const Json posted = test::waitFor(comments->create("这道题要注意边界条件", "q-new", "s1", first)).data;
  ASSERT_EQ(posted["success"], true) << posted.dump();
  const std::string commentId = posted["data"]["id"];
  // One character is below the minimum of four, so nothing is added to the thread.
  EXPECT_EQ(test::waitFor(comments->create("短", "q-new", "s1", first)).data["msg"], "评论内容至少需要4个字符");

  const QString second = as(2);
  const Json replied =
      test::waitFor(comments->createReply("同意，谢谢提醒", "q-new", toQString(commentId), second)).data;
  ASSERT_EQ(replied["success"], true) << replied.dump();
  const std::string replyId = replied["data"]["id"];
  // Both likes succeed, yet the counter must stop at 1.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(test::waitFor(comments->like(toQString(commentId), second)).data["success"], true);
  }
  EXPECT_EQ(test::waitFor(comments->deleteComment(toQString(commentId), second)).data["msg"], "只能删除自己的评论");

  // The comment, a study partner's answer to the member's first comment here, the second member's reply.
  Json list = thread("q-new")["data"];
  ASSERT_EQ(list.size(), samples + 3);
  int partnerReplies = 0;
  for (const Json& e : list) partnerReplies += e["parentId"] == commentId && e["UserId"] == "sample-partner" ? 1 : 0;
  EXPECT_EQ(partnerReplies, 1);
  const Json comment = entry(list, commentId);
  EXPECT_EQ(comment["like"], 1) << "a second like of the same user counts once";
  // The study partner's answer and the second member's reply make two.
  EXPECT_EQ(comment["replyCount"], 2);
  EXPECT_EQ(comment["userName"], "新同学");
  EXPECT_EQ(comment["UserId"], first.toStdString());
  EXPECT_TRUE(comment["parentId"].is_null());
  const Json reply = entry(list, replyId);
  EXPECT_EQ(reply["parentId"], commentId);
  EXPECT_EQ(reply["parentUserName"], "新同学");
  EXPECT_EQ(reply["content"], "同意，谢谢提醒");

  // The state outlives the server process; the author's delete takes the replies along.
  startServer();
  // Member 2 was signed in last, and only the author may delete the comment.
  as(1);
  ASSERT_EQ(thread("q-new")["data"].size(), samples + 3);
  ASSERT_EQ(test::waitFor(comments->deleteComment(toQString(commentId), first)).data["success"], true);
  list = thread("q-new")["data"];
  // Back to the starting size: the comment and both replies are gone, the study partner's among
  // them.
  EXPECT_EQ(list.size(), samples);
  EXPECT_TRUE(entry(list, replyId).is_null());
}

TEST_F(CommentRoutesTest, GuestsReadButDoNotWrite) {
  as(0);
  const Json list = thread("q1");
  ASSERT_EQ(list["success"], true);
  EXPECT_EQ(list["data"], thread("q1")["data"]) << "the sample thread is made once";
  for (const Json& e : list["data"]) {
    EXPECT_TRUE(e["content"].is_string());
    EXPECT_TRUE(e["createTime"].is_string());
  }
  // The text is well over four characters, so the length rule can't be what refuses it.
  EXPECT_EQ(test::waitFor(comments->create("游客想发一条评论", "q1", "s1", "x")).data["success"], false);
  EXPECT_EQ(test::waitFor(comments->like("cm1", "x")).data["success"], false);
}

}  // namespace
}  // namespace pellbrook
