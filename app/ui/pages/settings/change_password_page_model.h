#pragma once

#include <QCoro/QCoroTask>

#include "ui/widgets/account_form/account_form_page_model.h"

namespace pellbrook {

// The change-password page: old and new password, checked when submitted;
// success tells "修改成功！" and closes the page.
class ChangePasswordPageModel : public pellbrook::AccountFormPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString oldPassword READ oldPassword WRITE setOldPassword NOTIFY changed)
  Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
  Q_PROPERTY(QString oldPasswordError READ oldPasswordError NOTIFY changed)
  Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY changed)
  Q_PROPERTY(QString defaultPasswordHint READ defaultPasswordHint CONSTANT)

 public:
  using AccountFormPageModel::AccountFormPageModel;

  const QString& oldPassword() const { return oldPassword_; }
  void setOldPassword(const QString& text);
  const QString& newPassword() const { return newPassword_; }
  void setNewPassword(const QString& text);
  const QString& oldPasswordError() const { return oldPasswordError_; }
  const QString& newPasswordError() const { return newPasswordError_; }
  static QString defaultPasswordHint();

  // The button, and the new-password field's done key (ignored while one runs).
  Q_INVOKABLE void submit();
  Q_INVOKABLE void forgotPassword();

  QCoro::Task<> changePassword();

 private:
  bool validate();

  QString oldPassword_;
  QString newPassword_;
  QString oldPasswordError_;
  QString newPasswordError_;
  bool checked_ = false;  // a submit showed the rules; edits re-check them
};

}  // namespace pellbrook
