#include "ui/pages/auth/change_phone_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/session/auth_service.h"
#include "data/session/current_user_provider.h"
#include "ui/widgets/account_form/account_form_rules.h"

namespace pellbrook {

void ChangePhonePageModel::formReady() {
  listen(currentUserProvider, [this](const auto&) { emit changed(); });
}

QString ChangePhonePageModel::currentPhone() const {
  const auto notifier = currentUser();
  return notifier && notifier->state() ? notifier->state()->mobile.trimmed() : QString();
}

void ChangePhonePageModel::setNewPhone(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9' && digits.size() < kMaxDigits) digits += c;
  }
  // Always tell the field, so that refused characters disappear from it.
  newPhone_ = digits;
  if (checked_) validate();
  emit changed();
}

bool ChangePhonePageModel::validate() {
  checked_ = true;
  newPhoneError_ = account_form::checkMobilePhone(newPhone_).value_or(QString());
  emit changed();
  return newPhoneError_.isEmpty();
}

void ChangePhonePageModel::submit() {
  if (submitting()) return;
  launch(submitNewPhone(), QStringLiteral("修改手机号"));
}

QCoro::Task<> ChangePhonePageModel::submitNewPhone() {
  if (submitting() || !validate()) co_return;
  const QString phone = newPhone_.trimmed();
  if (phone == currentPhone()) {
    showFailure(QStringLiteral("新手机号不能与当前手机号相同"));
    co_return;
  }
  // The user is held by the request: it is re-read even when the page closes meanwhile.
  // The service is taken before the first wait, while the page is there.
  auto request = [this, user = currentUser(), phone]() -> QCoro::Task<> {
    auto change = authService()->changePhone(phone);
    co_await std::move(change);
    if (user) {
      auto refresh = user->refreshUser();
      co_await std::move(refresh);
    }
  };
  co_await submitAndClose(request, QStringLiteral("手机号修改成功"));
}

}  // namespace pellbrook
