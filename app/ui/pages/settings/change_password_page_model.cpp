#include "ui/pages/settings/change_password_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/config/build_settings.h"
#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_provider.h"
#include "ui/widgets/account_form/account_form_rules.h"

namespace pellbrook {

void ChangePasswordPageModel::setOldPassword(const QString& text) {
  if (text == oldPassword_) return;
  oldPassword_ = text;
  if (checked_) validate();
  emit changed();
}

void ChangePasswordPageModel::setNewPassword(const QString& text) {
  if (text == newPassword_) return;
  newPassword_ = text;
  if (checked_) validate();
  emit changed();
}

QString ChangePasswordPageModel::defaultPasswordHint() {
  return QStringLiteral("微信登录默认密码 ") + QString::fromUtf8(build::kWechatDefaultPassword);
}

bool ChangePasswordPageModel::validate() {
  checked_ = true;
  // The old password is whatever the account has (registration sets no
  // length), so only an empty field is refused.
  oldPasswordError_ = account_form::checkNotEmpty(oldPassword_, QStringLiteral("请输入旧密码")).value_or(QString());
  newPasswordError_ = account_form::checkPasswordLength(newPassword_, QStringLiteral("请输入新密码"),
                                                        QStringLiteral("新密码只能6-12位"))
                          .value_or(QString());
  emit changed();
  return oldPasswordError_.isEmpty() && newPasswordError_.isEmpty();
}

void ChangePasswordPageModel::submit() {
  if (submitting()) return;
  launch(changePassword(), QStringLiteral("修改密码"));
}

void ChangePasswordPageModel::forgotPassword() {
  if (submitting() || !router()) return;
  router()->push(QStringLiteral("/forgot-password"));
}

QCoro::Task<> ChangePasswordPageModel::changePassword() {
  if (submitting() || !validate()) co_return;
  // Tokens stay valid for this session, so the user is not re-read. The
  // remembered password is the one of the last sign-in: the new one replaces it.
  auto request = [this]() -> QCoro::Task<> {
    auto user = currentUser();
    if (!user || !user->signedIn()) throw ServiceError(QStringLiteral("用户未登录"));
    const QString mobile = user->state()->mobile;
    const QString newPassword = newPassword_;
    auto change = authService()->changePassword(newPassword, oldPassword_);
    co_await std::move(change);
    co_await StorageService::replaceRememberedPassword(mobile, newPassword);
  };
  co_await submitAndClose(request, QStringLiteral("修改成功！"));
}

}  // namespace pellbrook
