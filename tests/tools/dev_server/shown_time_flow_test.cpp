// One clock for what users read, against the dev server: a gold ledger entry
// (the server writes its offset), a comment on the wall and a comment on a
// question (written without one) made in the same minute show that minute,
// in the zone of the device, whatever it is.
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/comments/comments_service.h"
#include "data/areas/feature_requests/feature_request_service.h"
#include "data/areas/gold/gold_service.h"
#include "support/dev_server_fixture.h"
#include "support/fixed_shown_time_zone.h"
#include "support/wait.h"
#include "ui/pages/gold_history/gold_history_rows.h"
#include "ui/pages/practice/comments/comment_section_model.h"

namespace pellbrook {
namespace {

// Signs a newly registered account in at a fixed moment, so that everything the test writes
// through the server carries a time known beforehand.
class ShownTimeFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    // The clock is set before the account is registered, so the account, its tokens and all later
    // records belong to the same moment.
    clock->set(kMoment);
    registerAccount(QStringLiteral("13800138077"), QStringLiteral("secret12"));
    const Json signedIn = login(QStringLiteral("13800138077"), QStringLiteral("secret12"));
    ASSERT_EQ(signedIn["success"], true) << signedIn.dump();
    // The tokens have to be kept before the next call, which asks the server who is signed in;
    // posting a comment needs that id.
    keepTokens(signedIn, false);
    userId = QString::fromStdString(get(QStringLiteral("/v1/auth/user")).value("id", Json("")).get<std::string>());
  }

  // 22:53 in UTC: already the next morning in Shanghai.
  static inline const QDateTime kMoment{QDate(2024, 12, 17), QTime(22, 53, 20), QTimeZone::utc()};
  QString userId;
};

TEST_F(ShownTimeFlowTest, TheLedgerTheWallAndTheCommentsShowTheSameMinuteInTheDevicesZone) {
  GoldService gold(std::make_shared<GoldApiService>(*client));
  // The award is what writes the ledger entry, so the test stops here if none was given.
  ASSERT_TRUE(test::waitFor(gold.addForComment()).awarded);
  const GoldHistoryPage ledger = test::waitFor(gold.getHistory(0));
  ASSERT_FALSE(ledger.items.empty());
  const GoldHistoryItem& entry = ledger.items.front();

  FeatureRequestService wall(std::make_shared<FeatureRequestApiService>(*client));
  const auto requests = test::waitFor(wall.list(1, QStringLiteral("latest")));
  ASSERT_FALSE(requests.empty());
  const QString requestId = requests.front().id;
  test::waitFor(wall.comment(requestId, QStringLiteral("同一分钟的留言")));
  QString wallTime;
  // The request may hold other comments, so the new one is found by its text. If it is not there,
  // wallTime stays empty and the ASSERT below stops the test.
  for (const FeatureRequestComment& c : test::waitFor(wall.comments(requestId))) {
    if (c.content == QStringLiteral("同一分钟的留言")) wallTime = c.createTime;
  }
  ASSERT_FALSE(wallTime.isEmpty());

  CommentsService comments(std::make_shared<CommentApiService>(*client));
  test::waitFor(comments.post(QStringLiteral("同一分钟的评论"), QStringLiteral("q0001"), QStringLiteral("sub-rs"), userId));
  QString commentTime;
  for (const Comment& c : test::waitFor(comments.thread(QStringLiteral("q0001"))).comments) {
    if (c.content == QStringLiteral("同一分钟的评论")) commentTime = c.createTime;
  }
  ASSERT_FALSE(commentTime.isEmpty());

  // The zone is fixed only after the three times were fetched. The same stored values are then
  // formatted under each zone, as on a device whose zone changes.
  test::FixedShownTimeZone shownIn("UTC");
  for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
    SCOPED_TRACE(zone);
    shownIn.set(zone);
    // Each text is compared with kMoment formatted in the same zone and pattern. The ledger row
    // leaves out the year, the two comments show it.
    EXPECT_EQ(goldHistorySubtitle(entry), shownTime(kMoment, QStringLiteral("MM-dd HH:mm")));
    EXPECT_EQ(featureRequestTimeText(wallTime, true), shownTime(kMoment, QStringLiteral("yyyy-MM-dd HH:mm")));
    EXPECT_EQ(CommentSectionModel::formatDate(commentTime), shownTime(kMoment, QStringLiteral("yyyy-MM-dd HH:mm")));
  }
  shownIn.set("UTC");
  // Written out by hand, because the loop takes its expected texts from shownTime and would not
  // notice a mistake there. Shanghai is 8 hours ahead of UTC, so 22:53 on 12-17 becomes 06:53 on
  // 12-18.
  EXPECT_EQ(goldHistorySubtitle(entry), "12-17 22:53");
  shownIn.set("Asia/Shanghai");
  EXPECT_EQ(goldHistorySubtitle(entry), "12-18 06:53");
}

}  // namespace
}  // namespace pellbrook
