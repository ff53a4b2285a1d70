/*
 * Answers invitation queries and claims from a list of records held in memory, filled by the
 * constructor. Each call first waits its configured delay and then works on that list, so a claim
 * shows in later histories.
 */
#include "data/areas/invitation/invitation_service.h"

#include <QUrl>

#include <algorithm>

#include <QCoro/QCoroTimer>

#include "core/errors/app_error.h"
#include "data/api/api_endpoint_config.h"

namespace pellbrook {

InvitationService::InvitationService(std::function<QString()> apiHost, Delays delays, QDateTime now)
    : apiHost_(std::move(apiHost)), delays_(delays) {
  // Times count back from `now`: 432,000 seconds is five days and 86,400 is one.
  records_ = {
      {QStringLiteral("rec_1"), QStringLiteral("考友A"), QStringLiteral("138****1234"), true, 5.0, true,
       now.addSecs(-432000)},
      {QStringLiteral("rec_2"), QStringLiteral("考友B"), QStringLiteral("139****5678"), false, 5.0, true,
       now.addSecs(-86400)},
      {QStringLiteral("rec_3"), QStringLiteral("考友C"), QStringLiteral("137****2468"), false, 5.0, false,
       std::nullopt},
  };
}

QCoro::Task<InvitationInfo> InvitationService::getInvitationInfo(QString userId) {
  co_await QCoro::sleepFor(delays_.info);
  // The host is asked for after the wait; without a host function it is empty.
  co_return InvitationInfo{invitationLink(apiHost_ ? apiHost_() : QString(), userId), kInvitationRules};
}

QCoro::Task<std::vector<InvitationRecord>> InvitationService::getInvitationHistory() {
  co_await QCoro::sleepFor(delays_.history);
  // The caller gets a snapshot that later claims do not alter.
  std::vector<InvitationRecord> copy = records_;
  co_return copy;
}

QCoro::Task<> InvitationService::withdrawReward(QString recordId) {
  co_await QCoro::sleepFor(delays_.withdraw);
  // Nothing suspends between this search and setting the flag, so of two overlapping claims on one
  // thread the second finds the reward claimed and throws.
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&recordId](const InvitationRecord& r) { return r.id == recordId; });
  if (it == records_.end()) throw ServiceError(QStringLiteral("未找到对应邀请记录"));
  if (!it->activated) throw ServiceError(QStringLiteral("该邀请尚未完成激活，暂不能领取奖励"));
  if (it->rewardClaimed) throw ServiceError(QStringLiteral("该奖励已领取"));
  it->rewardClaimed = true;
}

QString invitationLink(const QString& apiHost, const QString& userId) {
  // Encoding keeps the id a single value: "a&b" becomes "a%26b".
  return QStringLiteral("https://") + apiHost + QStringLiteral("/qlv3/account/Invitationsignup?inviter=") +
         QString::fromLatin1(QUrl::toPercentEncoding(userId));
}

// host() leaves out the scheme, port and path.
QString currentApiHost() { return QUrl(ApiEndpointConfig::currentBaseUrl()).host(); }

}  // namespace pellbrook
