/*
 * Feeds the two invitation tabs, one with the rules and link and one with the invitation records.
 * Both follow the same path: pageReady() subscribes to a provider, update() copies its current
 * value into what QML reads, and reload() invalidates the provider so that it is fetched again. A
 * withdrawal goes through the invitation service and, when it succeeds, invalidates the records in
 * the same way.
 */
#include "ui/pages/profile/invitation_tab_models.h"

#include "core/async/guard.h"
#include "core/async/holding.h"
#include "core/async/launch.h"
#include "core/time/shown_time.h"
#include "core/platform/clipboard.h"
#include "data/areas/invitation/invitation_providers.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

QString yesNo(bool yes) { return yes ? QStringLiteral("是") : QStringLiteral("否"); }

// Flattens a record into display texts. An amount of 5 becomes "¥5.00", and canWithdraw needs both
// an activated friend and an unclaimed reward.
QVariantMap recordRow(const InvitationRecord& r) {
  return {{QStringLiteral("id"), r.id},
          {QStringLiteral("nickname"), r.nickname},
          {QStringLiteral("maskedPhone"), r.maskedPhone},
          {QStringLiteral("activated"), yesNo(r.activated)},
          {QStringLiteral("activatedAt"),
           r.activatedAt ? shownTime(*r.activatedAt, QStringLiteral("yyyy-MM-dd")) : QStringLiteral("未激活")},
          {QStringLiteral("claimed"), yesNo(r.rewardClaimed)},
          {QStringLiteral("amount"), QStringLiteral("¥") + QString::number(r.rewardAmount, 'f', 2)},
          {QStringLiteral("canWithdraw"), r.activated && !r.rewardClaimed}};
}

}  // namespace

// ---- "我的邀请" ----

InvitationInfoTabModel::InvitationInfoTabModel(QObject* parent) : PageModel(parent) {}

InvitationInfoTabModel::InvitationInfoTabModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                               QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // The QML engine calls this only for objects it creates itself, so the C++ constructor does it
  // by hand. In this body virtual calls already reach this class's overrides, which they would not
  // from the base constructor.
  componentComplete();
}

void InvitationInfoTabModel::pageReady() {
  listenToUserData(invitationInfoProvider, [this](const auto&) { update(); });
  // Shows the value that is already there, without waiting for the first notification.
  update();
}

void InvitationInfoTabModel::reload() {
  if (hasContainer()) container()->invalidate(invitationInfoProvider);
}

// The link belongs to one user, and the loading branch of update() leaves link_ untouched, so the
// old one is cleared here before the new user's arrives.
void InvitationInfoTabModel::signedInUserChanged() {
  link_.clear();
  rules_.clear();
  showLoading();
  emit changed();
}

void InvitationInfoTabModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read(invitationInfoProvider);
  // Data is tested before the error, so a value that holds both shows its data.
  if (value.hasData()) {
    link_ = value.value().link;
    rules_ = value.value().rules;
    setPageStatus(PageStatus::Ready);
  } else if (value.hasError()) {
    link_.clear();
    rules_.clear();
    showError(friendlyErrorMessage(value.error()));
  } else {
    showLoading();
  }
  emit changed();
}

QString InvitationInfoTabModel::linkNote() const {
  return link_.isEmpty() ? QString() : QStringLiteral("你的专属邀请链接已生成。复制后发给好友，好友通过链接注册并激活后即计入你的邀请。");
}

void InvitationInfoTabModel::copyLink() {
  if (link_.isEmpty() || !hasContainer()) return;
  container()->read(clipboardProvider)->setText(link_);
  showMessage(QStringLiteral("邀请链接已复制"));
}

// ---- "邀请记录" ----

InvitationHistoryTabModel::InvitationHistoryTabModel(QObject* parent) : PageModel(parent) {}

InvitationHistoryTabModel::InvitationHistoryTabModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void InvitationHistoryTabModel::pageReady() {
  listen(invitationHistoryProvider, [this](const auto&) { update(); });
  update();
}

void InvitationHistoryTabModel::reload() {
  if (hasContainer()) container()->invalidate(invitationHistoryProvider);
}

void InvitationHistoryTabModel::update() {
  if (!hasContainer()) return;
  // Starts from the rows on screen, so if showAsyncRows leaves the list alone, setRows gets the
  // same rows back.
  QVariantList rows = rows_->toList();
  showAsyncRows(container()->read(invitationHistoryProvider), recordRow,
                [](const auto& v) { return friendlyErrorMessage(v.error()); }, rows);
  rows_->setRows(rows);
  emit changed();
}

void InvitationHistoryTabModel::withdraw(const QString& recordId) {
  if (!hasContainer()) return;
  launch(withdrawTask(recordId), QStringLiteral("申请提现"));
}

// Takes recordId by value because the coroutine can outlive the call to withdraw() that passed it
// in.
QCoro::Task<> InvitationHistoryTabModel::withdrawTask(QString recordId) {
  auto alive = guardOf(this);
  auto service = container()->read(invitationServiceProvider);
  QString failure;
  try {
    co_await holding(service, service->withdrawReward(recordId));
  } catch (const std::exception& e) {
    // Only the text is kept here; it is shown after the check below, since the tab may have been
    // destroyed during the wait.
    failure = friendlyErrorMessage(e);
  }
  // alive must be tested first: hasContainer() is a member call and needs the object to exist.
  if (!alive || !hasContainer()) co_return;
  if (!failure.isEmpty()) {
    showFailure(failure);
    co_return;
  }
  // The records are demonstrations: nothing was sent anywhere, and the
  // message must not say that a request is on its way.
  showMessage(kDemonstrationWithdrawalText);
  // Reached only after success, so a failed claim leaves the list as it is.
  container()->invalidate(invitationHistoryProvider);
}

}  // namespace pellbrook
