/*
 * Checks tips and messages on the dev server through the app's own services, with comments
 * supplying the events that messages are made from. Requests run as the account whose tokens were
 * kept last, so signInGuest and keepTokens decide who is reading, liking or commenting. The tip
 * tests cover the list orders, the body formats and the like toggle. The message test builds up
 * one account's inbox step by step, and its later counts depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "support/api_service.h"
#include "data/areas/cheats/cheats_service.h"
#include "data/areas/messages/messages_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"
#include "utils/content_decoding.h"

namespace pellbrook {
namespace {

// The services are built anew for each call but share the fixture's client, so a change of tokens
// takes effect on the next call.
class CheatMessageRoutesTest : public test::DevServerTest {
 protected:
  CheatsService cheats() { return CheatsService(std::make_shared<CheatApiService>(*client)); }
  MessagesService messages() { return MessagesService(std::make_shared<MessageApiService>(*client)); }
  // Reduces a list to its ids in order. QStringList compares element by element, so two lists with
  // the same tips in a different order are unequal.
  static QStringList tipIds(const std::vector<CheatItem>& items) {
    QStringList ids;
    for (const CheatItem& item : items) ids << item.id;
    return ids;
  }
};

TEST_F(CheatMessageRoutesTest, TipsComePerSubjectInEachOrderWithEveryBodyKind) {
  signInGuest("device-tips");
  const auto designer = test::waitFor(cheats().list("sub-rs", "default"));
  const auto network = test::waitFor(cheats().list("sub-wg", "default"));
  // An empty subject yields general tips alone, which makes this list the baseline that a
  // subject's own list must exceed.
  const auto none = test::waitFor(cheats().list("", "default"));
  for (const CheatItem& item : none) EXPECT_TRUE(isGeneralCheat(item)) << item.id.toStdString();
  EXPECT_GT(designer.size(), none.size());
  EXPECT_NE(tipIds(designer), tipIds(network));
  EXPECT_TRUE(designer.front().isTop) << "pinned first by default";
  // A set, because what counts is that the levels 1, 2 and 3 each occur, not how often.
  QSet<qint64> heat;
  for (const CheatItem& item : designer) heat.insert(item.hotLevel);
  EXPECT_TRUE(heat.contains(1) && heat.contains(2) && heat.contains(3));

  const auto liked = test::waitFor(cheats().list("sub-rs", "mostliked"));
  // Compares neighbours starting from the second item. Equal counts are allowed: likes of 9, 9, 4
  // pass, while 9, 4, 5 fail at the last pair.
  for (std::size_t i = 1; i < liked.size(); ++i) EXPECT_GE(liked[i - 1].likeCount, liked[i].likeCount);
  EXPECT_NE(tipIds(test::waitFor(cheats().list("sub-rs", "latest"))), tipIds(designer));

  // Base64 is counted apart from the other two: an encoded body raises base64 and then html or
  // markdown as well, depending on its decoded text.
  int html = 0, markdown = 0, base64 = 0;
  for (const CheatItem& item : designer) {
    const CheatArticle article = test::waitFor(cheats().detail(item.id));
    const QString body = decodeQuestionContent(article.content);
    // Decoding leaves a plain body unchanged, so a difference marks one that was stored encoded.
    if (body != article.content) ++base64;
    (cheatBodyIsHtml(body) ? html : markdown)++;
  }
  EXPECT_GT(html, 0);
  EXPECT_GT(markdown, 0);
  EXPECT_GT(base64, 0);
}

TEST_F(CheatMessageRoutesTest, AReadCountsAViewAndALikeIsTheCallersToggle) {
  signInGuest("device-tips");
  // Reading the detail is itself what counts as a view, so two reads in a row must differ by
  // exactly one.
  const CheatArticle first = test::waitFor(cheats().detail("tip-05"));
  const CheatArticle again = test::waitFor(cheats().detail("tip-05"));
  EXPECT_EQ(again.viewCount, first.viewCount + 1);
  EXPECT_FALSE(first.hasLiked);
  // The caller passes the state and count it currently shows. With false and a count of n the
  // result is liked and n + 1; passing true and n + 1 below leads back to n.
  const CheatLikeState liked = test::waitFor(cheats().toggleLike("tip-05", false, first.likeCount));
  EXPECT_TRUE(liked.hasLiked);
  EXPECT_EQ(liked.likeCount, first.likeCount + 1);
  EXPECT_TRUE(test::waitFor(cheats().detail("tip-05")).hasLiked);
  const CheatLikeState unliked = test::waitFor(cheats().toggleLike("tip-05", true, liked.likeCount));
  EXPECT_FALSE(unliked.hasLiked);
  EXPECT_EQ(unliked.likeCount, first.likeCount);
  EXPECT_THROW(test::waitFor(cheats().detail("no-such-tip")), ServiceError);
}

TEST_F(CheatMessageRoutesTest, AnAccountsMessagesComeFromWhatItDid) {
  // A new session has nothing: no notice dressed as a reply, no like of a check-in it never made.
  signInGuest("device-messages");
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 0);
  EXPECT_TRUE(test::waitFor(messages().page(1)).empty());

  // Takes a real question from the seed bank. Ordering by id as well makes the choice the same on
  // every run.
  const Json questions = devServer->seedBank().rows(
      "SELECT id FROM Question WHERE subjectid = 'sub-rs' ORDER BY orderNum, id LIMIT 1", {});
  ASSERT_EQ(questions.size(), 1u);
  const std::string questionId = questions[0]["id"].get<std::string>();
  registerAccount(QStringLiteral("13800000011"), QStringLiteral("secret-11"));
  // Registration is followed by an explicit login whose tokens are kept as a member's (false), not
  // a guest's.
  keepTokens(login(QStringLiteral("13800000011"), QStringLiteral("secret-11")), false);
  CommentApiService comments(*client);
  const Json created = test::waitFor(comments.create("这道题的关键在题干的限定条件", QString::fromStdString(questionId),
                                                     QStringLiteral("sub-rs"), ""))
                           .data;
  ASSERT_EQ(created["success"], true) << created.dump();
  // Needed twice: to find the reply in the thread and to let the other account like this comment.
  const std::string commentId = created["data"]["id"].get<std::string>();
  // A second comment on the same question is not answered again.
  ASSERT_EQ(test::waitFor(comments.create("再补充一句：注意单位换算", QString::fromStdString(questionId),
                                          QStringLiteral("sub-rs"), "")).data["success"], true);

  auto mine = test::waitFor(messages().page(1));
  // Two comments were written but one message is expected, because only the first was answered.
  ASSERT_EQ(mine.size(), 1u);
  const MessageItem& reply = mine.front();
  EXPECT_TRUE(reply.isReply());
  EXPECT_EQ(reply.questionId.toStdString(), questionId);
  EXPECT_FALSE(reply.questionTitle.isEmpty());
  EXPECT_EQ(reply.parentContent, QStringLiteral("这道题的关键在题干的限定条件"));
  EXPECT_TRUE(reply.replyContent.has_value());
  // The reply is in the question's thread too, under the account's comment.
  const Json thread = post(QStringLiteral("/v1/comments/List"), Json{{"ObjectId", questionId}});
  bool inThread = false;
  // A comment without a parentId yields a null Json, which never equals the id string, so
  // top-level comments do not count as replies.
  for (const Json& e : thread["data"]) inThread |= e.value("parentId", Json()) == Json(commentId);
  EXPECT_TRUE(inThread) << thread.dump();

  // Another learner likes the comment: the author hears of it; a like of one's own does not count.
  registerAccount(QStringLiteral("13800000012"), QStringLiteral("secret-12"));
  keepTokens(login(QStringLiteral("13800000012"), QStringLiteral("secret-12")), false);
  ASSERT_EQ(test::waitFor(comments.like(QString::fromStdString(commentId), "")).data["success"], true);
  // The liker's own inbox stays empty; the message belongs to the comment's author.
  EXPECT_TRUE(test::waitFor(messages().page(1)).empty());
  keepTokens(login(QStringLiteral("13800000011"), QStringLiteral("secret-11")), false);
  ASSERT_EQ(test::waitFor(comments.like(QString::fromStdString(commentId), "")).data["success"], true);
  mine = test::waitFor(messages().page(1));
  // The reply and the other learner's like make two. The author's own like, accepted just above,
  // adds no third.
  ASSERT_EQ(mine.size(), 2u);
  // The newest message comes first, so the like is at the front and the reply has moved to the
  // back.
  EXPECT_FALSE(mine.front().isReply());
  EXPECT_FALSE(mine.front().isCheckInLike());
  EXPECT_EQ(mine.front().userName, QStringLiteral("新同学"));
  EXPECT_EQ(mine.front().commentContent, QStringLiteral("这道题的关键在题干的限定条件"));

  // Read marks only the messages named; the older request marks every one.
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 2);
  // Marking the front message takes the count from 2 to 1, and the reply at the back must still be
  // unread.
  test::waitFor(messages().markRead({mine.front().id}));
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 1);
  EXPECT_FALSE(test::waitFor(messages().page(1)).back().isRead);
  test::waitFor(messages().markAllRead());
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 0);
}

}  // namespace
}  // namespace pellbrook
