#pragma once

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "ui/widgets/account_form/account_form_page_model.h"

namespace pellbrook {

// The profile editing page: the nickname, and the phone number (or the guest's
// device account) read-only. Saving re-reads the current user and closes the page.
class EditProfilePageModel : public pellbrook::AccountFormPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed)
  Q_PROPERTY(QString nicknameError READ nicknameError NOTIFY changed)
  Q_PROPERTY(QString account READ account NOTIFY changed)
  Q_PROPERTY(bool guestAccount READ guestAccount NOTIFY changed)
  Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY changed)
  Q_PROPERTY(QString accountHint READ accountHint NOTIFY changed)

 public:
  using AccountFormPageModel::AccountFormPageModel;

  const QString& nickname() const { return nickname_; }
  void setNickname(const QString& text);
  const QString& nicknameError() const { return nicknameError_; }
  // The phone number as the user had it when the page opened.
  const QString& account() const { return account_; }
  // Device accounts carry "guest_" in place of a phone number.
  bool guestAccount() const;
  QString accountLabel() const;
  QString accountHint() const;

  Q_INVOKABLE void submit();
  QCoro::Task<> submitForm();

 protected:
  void formReady() override;

 private:
  bool validate();
  void fillFromUser();

  QString nickname_;
  QString nicknameError_;
  QString account_;
  bool filled_ = false;
  bool checked_ = false;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace pellbrook
