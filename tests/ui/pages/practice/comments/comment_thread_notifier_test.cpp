/*
 * Tests the notifier that holds one question's comments: loading, sorting, posting, replying,
 * liking and deleting against a test server. A thread is opened through its provider, kept alive
 * by a subscription and loaded once; the tests then call the notifier and compare its state with
 * what the server received. The server's switches for refusals, outages and missing endpoints stay
 * on until they are reset, so tests with several cases clear them between cases. Tasks are awaited
 * with waitFor, except where the state between the call and the reply is itself under test.
 */
#include <gtest/gtest.h>

#include <QTcpServer>

#include <functional>
#include <optional>

#include "support/api_service.h"
#include "data/session/current_user_id_provider.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"
#include "ui/pages/practice/comments/comment_thread_notifier.h"

namespace pellbrook {
namespace {

// Question threads over the comment endpoints of the test server;
// `signedInAs` is the signed-in user (none: a guest).
class CommentThreadNotifierTest : public test::PracticeSessionFixture {
 protected:
  void SetUp() override {
    PracticeSessionFixture::SetUp();
    // The override reads the field when the provider is built, so a test that wants a guest resets
    // the field before it opens a thread.
    container = makeContainer({currentUserIdProvider.overrideWith([this](state::Ref&) { return signedInAs; })});
  }

  test::CommentServer& comments() { return practice->comments; }

  // The thread of `questionId`, kept as a screen keeps it, loaded once.
  std::shared_ptr<CommentThreadNotifier> openThread(const QString& questionId = QStringLiteral("q1")) {
    // The subscription comes first and stays in the fixture, so the provider has a listener for as
    // long as the test runs. The load is awaited, which means callers see either the comments or
    // the load error.
    subscriptions.push_back(container->listen(commentThreadProvider(questionId), [](const auto&) {}));
    auto n = container->read(commentThreadProvider(questionId));
    test::waitFor(n->load());
    return n;
  }

  static QStringList contentsOf(const QList<Comment>& list) {
    QStringList out;
    for (const auto& c : list) out << c.content;
    return out;
  }

  // Counts requests that arrived, refused ones included, so it can tell a text stopped by the
  // local check from one the server turned down.
  int posts() const { return server->requestCount(QStringLiteral("/v1/comments/CreatePC")); }

  std::optional<QString> signedInAs = QStringLiteral("u1");
};

TEST_F(CommentThreadNotifierTest, OnlyTheNewestLoadWritesTheThread) {
  comments().add("q1", "先前的评论");
  auto n = openThread();
  ASSERT_EQ(contentsOf(n->state().comments), QStringList{"先前的评论"});

  // A slow load, overtaken by a newer one: its reply (the thread as it was) arrives last.
  comments().listDelayMs["q1"] = 300;
  auto slow = n->load();
  // Set by the call itself, before any reply could have come in.
  EXPECT_TRUE(n->state().commentLoading);
  comments().listDelayMs.remove("q1");
  comments().add("q1", "新的评论", 0, "2024-05-02T08:00:00");
  test::waitFor(n->load());
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"新的评论", "先前的评论"}));
  // The newer result is already in place; waiting for the overtaken load gives its old reply the
  // chance to overwrite it, and the same comparison afterwards shows that it did not.
  test::waitFor(std::move(slow));
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"新的评论", "先前的评论"})) << "the stale reply was applied";
  EXPECT_FALSE(n->state().commentLoading);
}

TEST_F(CommentThreadNotifierTest, EachQuestionHasAThreadOfItsOwn) {
  comments().add("q1", "第一题的评论");
  comments().add("q2", "第二题的评论");
  auto first = openThread(QStringLiteral("q1"));
  auto second = openThread(QStringLiteral("q2"));
  EXPECT_EQ(contentsOf(first->state().comments), QStringList{"第一题的评论"});
  EXPECT_EQ(contentsOf(second->state().comments), QStringList{"第二题的评论"});
  // The pointers are compared: reading the provider again with the same id gives the same
  // notifier, not an equal copy.
  EXPECT_EQ(container->read(commentThreadProvider(QStringLiteral("q1"))), first) << "one thread per question";
}

TEST_F(CommentThreadNotifierTest, TheFlatListSplitsIntoCommentsAndRepliesWithCleanedTexts) {
  // A line break becomes a space and a backslash is dropped, so this text ends up as "a bc". In
  // the comment added below, the tab and the carriage return turn into spaces as well, and those
  // at the ends are not trimmed.
  const QString first = comments().add("q1", "a\nb\\c", 0, "2024-05-02T08:00:00");
  for (int i = 1; i <= 5; ++i) {
    // The second reply comes without a name and has to show the anonymous one. All five share one
    // time, so the order checked below can only be the one they were added in.
    comments().add("q1", QStringLiteral("回复%1").arg(i), 0, "2024-05-03T08:00:00", first, "u3",
                   i == 2 ? QString() : QStringLiteral("小周"));
  }
  // An empty parent id is a first-level comment; so is one without a name.
  comments().threads["q1"].push_back(Json{{"id", "c90"}, {"content", "\t制表\r"}, {"parentId", ""},
                                          {"userName", ""}, {"createTime", "2024-05-01T08:00:00"}});
  auto n = openThread();
  const CommentThreadState& s = n->state();
  ASSERT_EQ(s.comments.size(), 2);
  EXPECT_EQ(contentsOf(s.comments), (QStringList{"a bc", " 制表 "}));
  EXPECT_EQ(s.comments[1].userName, QStringLiteral("匿名"));
  // This counts the comments that have replies, not the replies: all five are filed under the id
  // of one parent.
  ASSERT_EQ(s.replies.size(), 1);
  const QList<CommentReply> replies = s.replies.value(first);
  ASSERT_EQ(replies.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(replies[i].content, QStringLiteral("回复%1").arg(i + 1)) << "server order";
  EXPECT_EQ(replies[1].userName, QStringLiteral("匿名"));
  EXPECT_EQ(replies[0].userName, QStringLiteral("小周"));
  EXPECT_EQ(replies[0].parentId, first);
}

TEST_F(CommentThreadNotifierTest, LatestOrdersByTimeAndHottestByLikes) {
  // Likes and times run in opposite directions (10, 5, 3 likes from oldest to newest), so the two
  // orders are exact reverses and the middle entry stays put.
  comments().add("q1", "旧而热", 10, "2024-05-01T23:00:00");
  comments().add("q1", "新而冷", 3, "2024-05-02T08:00:00");
  comments().add("q1", "中间", 5, "2024-05-01T23:30:00");
  auto n = openThread();
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"新而冷", "中间", "旧而热"}));
  // Sorting works on the comments already held; the new order can be read without waiting.
  n->sortComments(CommentSort::hottest);
  EXPECT_EQ(n->state().commentSort, CommentSort::hottest);
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"旧而热", "中间", "新而冷"}));
  n->sortComments(CommentSort::latest);
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"新而冷", "中间", "旧而热"}));
}

TEST_F(CommentThreadNotifierTest, APostIsCheckedThenSentAndItsFailureWordedByKind) {
  auto n = openThread();
  struct Case {
    const char* name;
    QString text;
    std::function<void()> setUp;
    std::optional<QString> result;
    int sent;  // posts that reached the server
  };
  // The minimum of 4 is counted on the untrimmed text, so four spaces pass and are sent. A refusal
  // in plain words is shown as it is, while a missing endpoint and a server failure get fixed
  // texts. No result means that there is no error to show.
  const std::vector<Case> cases = {
      {"three letters", "abc", [] {}, QStringLiteral("评论内容至少需要4个字符"), 0},
      {"four spaces count", "    ", [] {}, std::nullopt, 1},
      {"the server's refusal", "很好的题目", [this] { comments().refusal = "内容包含敏感词"; },
       QStringLiteral("内容包含敏感词"), 1},
      {"the endpoint is gone", "很好的题目", [this] { comments().missingStatus = 404; },
       QStringLiteral("评论功能暂时不可用，请稍后再试"), 1},
      {"a server failure", "很好的题目", [this] { comments().offline = true; },
       QStringLiteral("评论提交失败，请稍后重试"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case leaves its failure switched on, so all three switches are reset before the next one
    // sets its own.
    comments().refusal.clear();
    comments().missingStatus = 0;
    comments().offline = false;
    c.setUp();
    // The requests add up over the cases; the difference gives those of this case alone.
    const int before = posts();
    bool loginAsked = false;
    const auto result = test::waitFor(n->submitComment(c.text, QStringLiteral("s1"), [&] { loginAsked = true; }));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(posts() - before, c.sent);
    EXPECT_FALSE(loginAsked);
    EXPECT_FALSE(n->state().commentLoading);
  }
  // The posted one is in the thread, reloaded.
  comments().offline = false;
  test::waitFor(n->load());
  // Of the four posts that reached the server, the one of four spaces was the one accepted.
  EXPECT_EQ(contentsOf(n->state().comments), QStringList{"    "});
  // The first request received is again the four spaces, since the three letters were stopped
  // before sending. The question's id comes from the thread and the subject's from the call.
  const auto body = server->requests(QStringLiteral("/v1/comments/CreatePC")).front().body;
  EXPECT_EQ(body, (Json{{"Content", "    "}, {"UserId", "u1"}, {"ObjectId", "q1"}, {"SubjectId", "s1"}}));
}

TEST_F(CommentThreadNotifierTest, AGuestIsAskedToSignInAndNothingIsSent) {
  signedInAs.reset();
  auto n = openThread();
  bool loginAsked = false;
  // No result here does not mean that the comment was posted; the callback is what tells a guest's
  // attempt from a success.
  EXPECT_EQ(test::waitFor(n->submitComment("很好的题目", QStringLiteral("s1"), [&] { loginAsked = true; })), std::nullopt);
  EXPECT_TRUE(loginAsked);
  // Replying, liking and deleting take no callback and end quietly for a guest; the request counts
  // below prove that they stopped before the network.
  test::waitFor(n->replyComment("c1", "同意"));
  EXPECT_EQ(test::waitFor(n->likeComment("c1")), QString());
  test::waitFor(n->deleteComment("c1"));
  for (const char* path : {"/v1/comments/CreatePC", "/v1/comments/c1/replies", "/v1/comments/LikeNew",
                           "/v1/comments/c1/delete"}) {
    EXPECT_EQ(server->requestCount(QString::fromLatin1(path)), 0) << path;
  }
}

TEST_F(CommentThreadNotifierTest, APostThatCannotReachTheServerSaysSo) {
  // A port nobody listens on: the connection is refused.
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Closing the probe straight away leaves a number that
  // was valid a moment ago and has no listener.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  ApiClient::Options options;
  options.baseUrl = QStringLiteral("http://127.0.0.1:%1/qlv4").arg(port);
  ApiClient offlineClient(options);
  // This container replaces the one from the set-up, so the user override has to be given again
  // along with the comment service.
  container = makeContainer({
      currentUserIdProvider.overrideWith([this](state::Ref&) { return signedInAs; }),
      commentApiServiceProvider.overrideWith(
          [&offlineClient](state::Ref&) { return std::make_shared<CommentApiService>(offlineClient); }),
  });
  auto n = openThread();
  EXPECT_FALSE(n->state().commentLoadError.isEmpty()) << "the load failed as well";
  EXPECT_EQ(test::waitFor(n->submitComment("很好的题目", QStringLiteral("s1"), [] {})),
            QStringLiteral("网络连接失败，请检查网络后重试"));
  // The service in the container refers to the client on this test's stack, so the subscriptions
  // and the container are dropped before the client goes out of scope. The fixture would otherwise
  // hold them beyond it.
  subscriptions.clear();
  container.reset();
}

TEST_F(CommentThreadNotifierTest, AFailedLoadKeepsItsErrorUntilALoadSucceeds) {
  comments().add("q1", "第一题的评论");
  comments().refuseList = true;
  auto n = openThread();
  // The list is empty after a failure too, so it takes the error text to tell a failed load from a
  // question without comments.
  EXPECT_TRUE(n->state().comments.isEmpty());
  EXPECT_EQ(n->state().commentLoadError, QStringLiteral("评论加载失败"));
  comments().refuseList = false;
  test::waitFor(n->load());
  EXPECT_EQ(n->state().commentLoadError, QString());
  EXPECT_EQ(contentsOf(n->state().comments), QStringList{"第一题的评论"});
}

TEST_F(CommentThreadNotifierTest, ALikeShowsAtOnceAndIsTakenBackWhenTheServerDoesNotTakeIt) {
  const QString id = comments().add("q1", "第一题的评论", 4);
  auto n = openThread();
  struct Case {
    const char* name;
    std::function<void()> setUp;
  };
  const std::vector<Case> failures = {
      {"refused", [this] { comments().refusal = "操作太频繁"; }},
      {"unreachable", [this] { comments().offline = true; }},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    c.setUp();
    // Not awaited yet: the next two checks look at the state while the request is still open, when
    // 4 likes already show as 5.
    auto liking = n->likeComment(id);
    EXPECT_EQ(n->state().comments.front().like, 5) << "shown before the reply";
    EXPECT_TRUE(n->state().likedComments.contains(id));
    // An empty text means success, so what comes back here is the message to show. The count then
    // returns to 4 and the liked mark goes.
    EXPECT_FALSE(test::waitFor(std::move(liking)).isEmpty()) << "the failure is reported";
    EXPECT_EQ(n->state().comments.front().like, 4);
    EXPECT_FALSE(n->state().likedComments.contains(id));
    comments().refusal.clear();
    comments().offline = false;
  }
  // Works after two failures because taking the like back also removed the mark that would block
  // another attempt.
  EXPECT_EQ(test::waitFor(n->likeComment(id)), QString());
  EXPECT_EQ(n->state().comments.front().like, 5);
  const int sent = server->requestCount(QStringLiteral("/v1/comments/LikeNew"));
  // The second like ends without an error but sends nothing, so the count stays at 5 instead of
  // reaching 6.
  EXPECT_EQ(test::waitFor(n->likeComment(id)), QString());
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/comments/LikeNew")), sent) << "a comment is liked once";
  EXPECT_EQ(n->state().comments.front().like, 5);
}

TEST_F(CommentThreadNotifierTest, RepliesShowAfterTheReloadAndDeletionWaitsForTheServer) {
  const QString a = comments().add("q1", "甲", 0, "2024-05-03T08:00:00");
  const QString b = comments().add("q1", "乙", 0, "2024-05-02T08:00:00", {}, "u1", "小青");
  const QString c = comments().add("q1", "丙", 0, "2024-05-01T08:00:00");
  auto n = openThread();

  // The reply is in the state as soon as the task ends, because the task includes the reload of
  // the thread.
  test::waitFor(n->replyComment(b, "同意"));
  ASSERT_EQ(n->state().replies.value(b).size(), 1);
  EXPECT_EQ(n->state().replies.value(b).front().content, QStringLiteral("同意"));

  comments().refusal = "只能删除自己的评论";
  test::waitFor(n->deleteComment(a));
  // A refused deletion leaves the list as it was, newest first, which shows that nothing is
  // removed ahead of the server's answer.
  EXPECT_EQ(contentsOf(n->state().comments), (QStringList{"甲", "乙", "丙"}));
  EXPECT_FALSE(n->state().commentLoading);

  comments().refusal.clear();
  n->sortComments(CommentSort::hottest);  // all equal: the order stays as it is
  const QStringList before = contentsOf(n->state().comments);
  test::waitFor(n->deleteComment(b));
  // Built from the order read before the deletion, so the check holds for any order among equal
  // likes and still catches a reshuffle.
  QStringList expected = before;
  expected.removeAll(QStringLiteral("乙"));
  EXPECT_EQ(contentsOf(n->state().comments), expected) << "the others keep their order";
  // Looks at the server's own data: the comment is gone there as well, not merely hidden in the
  // state.
  EXPECT_EQ(comments().find(b), nullptr);
  EXPECT_NE(comments().find(c), nullptr);
}

}  // namespace
}  // namespace pellbrook
