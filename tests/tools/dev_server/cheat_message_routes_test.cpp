#include <gtest/gtest.h>

#include <QSet>

#include "data/api/services/api_service.h"
#include "data/areas/cheats/cheats_service.h"
#include "data/areas/messages/messages_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"
#include "utils/content_decoding.h"

namespace pellbrook {
namespace {

class CheatMessageRoutesTest : public test::DevServerTest {
 protected:
  CheatsService cheats() { return CheatsService(std::make_shared<CheatApiService>(*client)); }
  MessagesService messages() { return MessagesService(std::make_shared<MessageApiService>(*client)); }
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
  const auto none = test::waitFor(cheats().list("", "default"));
  for (const CheatItem& item : none) EXPECT_TRUE(isGeneralCheat(item)) << item.id.toStdString();
  EXPECT_GT(designer.size(), none.size());
  EXPECT_NE(tipIds(designer), tipIds(network));
  EXPECT_TRUE(designer.front().isTop) << "pinned first by default";
  QSet<qint64> heat;
  for (const CheatItem& item : designer) heat.insert(item.hotLevel);
  EXPECT_TRUE(heat.contains(1) && heat.contains(2) && heat.contains(3));

  const auto liked = test::waitFor(cheats().list("sub-rs", "mostliked"));
  for (std::size_t i = 1; i < liked.size(); ++i) EXPECT_GE(liked[i - 1].likeCount, liked[i].likeCount);
  EXPECT_NE(tipIds(test::waitFor(cheats().list("sub-rs", "latest"))), tipIds(designer));

  int html = 0, markdown = 0, base64 = 0;
  for (const CheatItem& item : designer) {
    const CheatArticle article = test::waitFor(cheats().detail(item.id));
    const QString body = decodeQuestionContent(article.content);
    if (body != article.content) ++base64;
    (cheatBodyIsHtml(body) ? html : markdown)++;
  }
  EXPECT_GT(html, 0);
  EXPECT_GT(markdown, 0);
  EXPECT_GT(base64, 0);
}

TEST_F(CheatMessageRoutesTest, AReadCountsAViewAndALikeIsTheCallersToggle) {
  signInGuest("device-tips");
  const CheatArticle first = test::waitFor(cheats().detail("tip-05"));
  const CheatArticle again = test::waitFor(cheats().detail("tip-05"));
  EXPECT_EQ(again.viewCount, first.viewCount + 1);
  EXPECT_FALSE(first.hasLiked);
  const CheatLikeState liked = test::waitFor(cheats().toggleLike("tip-05", false, first.likeCount));
  EXPECT_TRUE(liked.hasLiked);
  EXPECT_EQ(liked.likeCount, first.likeCount + 1);
  EXPECT_TRUE(test::waitFor(cheats().detail("tip-05")).hasLiked);
  const CheatLikeState unliked = test::waitFor(cheats().toggleLike("tip-05", true, liked.likeCount));
  EXPECT_FALSE(unliked.hasLiked);
  EXPECT_EQ(unliked.likeCount, first.likeCount);
  EXPECT_THROW(test::waitFor(cheats().detail("no-such-tip")), ServiceError);
}

TEST_F(CheatMessageRoutesTest, MessagesOfEveryKindAreMarkedReadTogether) {
  signInGuest("device-messages");
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 3);
  const auto page = test::waitFor(messages().page(1));
  ASSERT_GE(page.size(), 3u);
  bool reply = false, like = false, checkIn = false;
  for (const MessageItem& m : page) {
    reply |= m.isReply() && !m.questionId.isEmpty();
    like |= !m.isReply() && !m.isCheckInLike() && !m.questionId.isEmpty();
    checkIn |= m.targetsDailyPractice() && !m.dayKey.isEmpty();
  }
  EXPECT_TRUE(reply && like && checkIn);
  EXPECT_TRUE(test::waitFor(messages().page(2)).empty());
  test::waitFor(messages().markAllRead());
  EXPECT_EQ(test::waitFor(messages().unreadCount()), 0);
  for (const MessageItem& m : test::waitFor(messages().page(1))) EXPECT_TRUE(m.isRead);
}

}  // namespace
}  // namespace pellbrook
