/*
 * Checks the invitation service: its starting records, the withdrawal of a reward, the invitation
 * link, and the provider that hands the info to whoever is signed in. Service tests take a fresh
 * instance from quickInvitations, so a reward claimed in one test is still open in the next. The
 * last test goes through a state container instead, with the service and the data owner
 * overridden, and changes the owner while the container lives on.
 */
#include "data/areas/invitation/invitation_service.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/state/container.h"
#include "data/areas/invitation/invitation_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// The expected record times are offsets from this moment, so the service must be given the same
// value.
const QDateTime kInvitationNow(QDate(2026, 3, 10), QTime(9, 30));

std::shared_ptr<InvitationService> quickInvitations() {
  return std::make_shared<InvitationService>([] { return QStringLiteral("api.example.com"); },
                                             InvitationService::Delays{{}, {}, {}}, kInvitationNow);
}

// An empty result means the withdrawal went through. Only ServiceError is turned into text;
// another exception escapes and fails the test.
QString withdrawFailure(InvitationService& service, const QString& id) {
  try {
    test::waitFor(service.withdrawReward(id));
  } catch (const ServiceError& e) {
    return e.message();
  }
  return {};
}

TEST(InvitationServiceTest, StartsWithTheThreeDemonstrationRecords) {
  auto service = quickInvitations();
  const auto records = test::waitFor(service->getInvitationHistory());
  // 432000 seconds is five days and 86400 is one. The records cover the three states a withdrawal
  // can meet: already claimed, open to claim, and not yet activated, which has no time.
  const std::vector<InvitationRecord> expected = {
      {"rec_1", "考友A", "138****1234", true, 5.0, true, kInvitationNow.addSecs(-432000)},
      {"rec_2", "考友B", "139****5678", false, 5.0, true, kInvitationNow.addSecs(-86400)},
      {"rec_3", "考友C", "137****2468", false, 5.0, false, std::nullopt},
  };
  EXPECT_EQ(records, expected);
}

TEST(InvitationServiceTest, AWithdrawalIsCheckedInOrderAndClaimsOnce) {
  auto service = quickInvitations();
  const auto before = test::waitFor(service->getInvitationHistory());
  // The order matters, because all cases share one service: the fourth claims rec_2, and the fifth
  // fails only because of that.
  const std::vector<std::pair<QString, QString>> cases = {
      {"rec_9", "未找到对应邀请记录"},
      {"rec_3", "该邀请尚未完成激活，暂不能领取奖励"},
      {"rec_1", "该奖励已领取"},
      {"rec_2", ""},
      {"rec_2", "该奖励已领取"},  // the second press of a double tap
  };
  for (const auto& [id, failure] : cases) {
    EXPECT_EQ(withdrawFailure(*service, id), failure) << id.toStdString();
  }
  const auto after = test::waitFor(service->getInvitationHistory());
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(after[1].rewardClaimed);
  // Undoing the one expected change on a copy lets the whole-record comparison catch a change in
  // another field.
  InvitationRecord unclaimed = after[1];
  unclaimed.rewardClaimed = false;
  EXPECT_EQ(unclaimed, before[1]) << "only the claim changes, in its place";
  EXPECT_FALSE(before[1].rewardClaimed) << "a copy handed out before stays as it was";
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
}

TEST(InvitationServiceTest, TheLinkNamesTheInviterOnTheApiHostEncoded) {
  // Letters, digits and "-_.~" stay as they are. Unencoded, "&" would start a second parameter and
  // "#" would cut the query short; Chinese text goes out as its UTF-8 bytes.
  const std::vector<std::pair<QString, QString>> cases = {
      {"42", "https://api.example.com/qlv3/account/Invitationsignup?inviter=42"},
      {"u-1_a.b~c", "https://api.example.com/qlv3/account/Invitationsignup?inviter=u-1_a.b~c"},
      {"7&admin=1#x y", "https://api.example.com/qlv3/account/Invitationsignup?inviter=7%26admin%3D1%23x%20y"},
      {"考友", "https://api.example.com/qlv3/account/Invitationsignup?inviter=%E8%80%83%E5%8F%8B"},
  };
  for (const auto& [id, link] : cases) {
    EXPECT_EQ(invitationLink(QStringLiteral("api.example.com"), id), link) << id.toStdString();
  }
  const InvitationInfo info = test::waitFor(quickInvitations()->getInvitationInfo(QStringLiteral("42")));
  EXPECT_EQ(info.link, cases.front().second);
  EXPECT_EQ(info.rules, QStringLiteral("邀请好友注册并完成激活，可获得5元奖励，具体规则以活动页面为准。"));
}

TEST(InvitationServiceTest, TheInfoFollowsTheSignedInUser) {
  auto owner = std::make_shared<UserDataOwnerNotifier>(std::nullopt);
  state::Container container({invitationServiceProvider.overrideWith([](state::Ref&) { return quickInvitations(); }),
                              state::overrideWithValue(userDataOwnerProvider, owner)});
  QString failure;
  try {
    test::waitFor(state::awaitFuture(container, invitationInfoProvider));
  } catch (const ServiceError& e) {
    failure = e.message();
  }
  EXPECT_EQ(failure, QStringLiteral("用户未登录"));
  // Both ids run through the same container, so the second pass fails if the provider keeps the
  // link made for u1.
  for (const QString& id : {QStringLiteral("u1"), QStringLiteral("u2")}) {
    owner->setUserId(id);
    const InvitationInfo info = test::waitFor(state::awaitFuture(container, invitationInfoProvider));
    EXPECT_TRUE(info.link.endsWith(QStringLiteral("inviter=") + id)) << info.link.toStdString();
  }
}

}  // namespace
}  // namespace pellbrook
