/*
 * Fills the form once from the signed-in user, checks the nickname and sends the change. The
 * fields are a copy taken after the route transition, whereas the account label and hint are
 * worked out from the current user at each read, which is why a user change emits changed().
 * Submitting validates first, then edits the user, then re-reads it.
 */
#include "ui/pages/profile/edit_profile_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/session/auth_service.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/route_transition.h"
#include "ui/widgets/account_form/account_form_rules.h"

namespace pellbrook {

void EditProfilePageModel::formReady() {
  if (!container() || container()->isDisposed()) return;
  // The label follows the user; the fields are filled once.
  subscriptions_.push_back(container()->listen(currentUserProvider, [this](const auto&) { emit changed(); }));
  scheduleAfterRouteTransition(this, [this]() -> QCoro::Task<> {
    fillFromUser();
    co_return;
  });
}

void EditProfilePageModel::fillFromUser() {
  // A second call returns here, so it cannot overwrite what has been typed since the first.
  if (filled_) return;
  filled_ = true;
  const auto notifier = currentUser();
  if (!notifier || !notifier->state()) return;
  nickname_ = notifier->state()->nickname;
  account_ = notifier->state()->mobile;
  emit changed();
}

void EditProfilePageModel::setNickname(const QString& text) {
  if (text == nickname_) return;
  nickname_ = text;
  // Typing is checked only after a first validation, so no error appears while the nickname is
  // first being entered.
  if (checked_) validate();
  emit changed();
}

bool EditProfilePageModel::guestAccount() const {
  const auto notifier = currentUser();
  return notifier && notifier->state() && notifier->state()->mobile.startsWith(QStringLiteral("guest_"));
}

QString EditProfilePageModel::accountLabel() const {
  return guestAccount() ? QStringLiteral("设备账号") : QStringLiteral("手机号");
}

QString EditProfilePageModel::accountHint() const {
  return guestAccount() ? QStringLiteral("游客设备标识") : QStringLiteral("尚未设置登录手机号");
}

bool EditProfilePageModel::validate() {
  checked_ = true;
  // checkNickname returns a message or nothing; nothing becomes the empty string, which stands for
  // a valid nickname.
  nicknameError_ = account_form::checkNickname(nickname_).value_or(QString());
  emit changed();
  return nicknameError_.isEmpty();
}

void EditProfilePageModel::submit() {
  if (submitting()) return;
  launch(submitForm(), QStringLiteral("修改用户信息"));
}

QCoro::Task<> EditProfilePageModel::submitForm() {
  // Tested again although submit() does so too, because submitForm() is public and can be started
  // directly.
  if (submitting() || !validate()) co_return;
  // The user is held by the request: it is re-read even when the page closes meanwhile.
  // The service is taken before the first wait, while the page is there.
  auto request = [this, user = currentUser(), nickname = nickname_.trimmed()]() -> QCoro::Task<> {
    auto edit = authService()->editUser(nickname);
    co_await std::move(edit);
    // If editUser throws, control leaves the lambda before this point and the user is not re-read.
    if (user) {
      auto refresh = user->refreshUser();
      co_await std::move(refresh);
    }
  };
  co_await submitAndClose(request, QStringLiteral("用户信息修改成功"));
}

}  // namespace pellbrook
