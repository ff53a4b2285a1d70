#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

namespace pellbrook {

// One friend who signed up through the user's link.
struct InvitationRecord {
  QString id;
  QString nickname;
  QString maskedPhone;  // the middle four digits as asterisks
  bool rewardClaimed = false;
  double rewardAmount = 0;  // yuan
  bool activated = false;
  std::optional<QDateTime> activatedAt;

  bool operator==(const InvitationRecord&) const = default;
};

// The user's link to hand to friends and the rules shown beside it.
struct InvitationInfo {
  QString link;
  QString rules;
};

// How long each answer of the invitation service takes.
struct InvitationDelays {
  std::chrono::milliseconds info{500};
  std::chrono::milliseconds history{350};
  std::chrono::milliseconds withdraw{500};
};

// The invitation programme as the app knows it today: demonstration records
// kept in memory for the life of the container (a claim lasts until a
// restart), answered after short pauses like a server would. Only the link is
// real. Not a QObject: callers keep it alive over a call (`holding`).
class InvitationService {
 public:
  using Delays = InvitationDelays;
  // `apiHost` names the API server's host at the moment a link is made.
  explicit InvitationService(std::function<QString()> apiHost, Delays delays = {},
                             QDateTime now = QDateTime::currentDateTime());

  QCoro::Task<InvitationInfo> getInvitationInfo(QString userId);
  // A copy of the records in their order; later claims leave it as it is.
  QCoro::Task<std::vector<InvitationRecord>> getInvitationHistory();
  // Marks the record's cash-back claimed; fails with a message when there is
  // no such record, it is not activated yet, or it was claimed before.
  QCoro::Task<> withdrawReward(QString recordId);

  const std::vector<InvitationRecord>& records() const { return records_; }

 private:
  std::function<QString()> apiHost_;
  Delays delays_;
  std::vector<InvitationRecord> records_;
};

inline const QString kInvitationRules =
    QStringLiteral("邀请好友注册并完成激活，可获得5元奖励，具体规则以活动页面为准。");

// The sign-up page on the API server's host with the user as inviter (the id
// percent-encoded, so it cannot change the address).
QString invitationLink(const QString& apiHost, const QString& userId);
// The host of the API base address in use.
QString currentApiHost();

}  // namespace pellbrook
