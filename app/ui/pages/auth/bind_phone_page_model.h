#pragma once

#include <QCoro/QCoroTask>

#include "ui/pages/auth/sms_countdown.h"
#include "ui/widgets/account_form/account_form_page_model.h"

namespace pellbrook {

// The phone binding page. A guest session binds a number and a password to the
// guest's device account and becomes a signed-in account with new tokens; a
// signed-in member verifies a number by SMS code and sets a password so that
// the account can sign in by phone. The mode comes from the secure store's
// guest flag once the page has entered.
class BindPhonePageModel : public pellbrook::AccountFormPageModel {
  Q_OBJECT
  QML_ELEMENT
  // "loading", "guest" or "member"
  Q_PROPERTY(QString mode READ modeName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString intro READ intro NOTIFY changed)
  Q_PROPERTY(QString submitText READ submitText NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
  Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY changed)
  Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY changed)
  Q_PROPERTY(bool codeButtonEnabled READ codeButtonEnabled NOTIFY changed)
  Q_PROPERTY(QString codeButtonText READ codeButtonText NOTIFY changed)

 public:
  enum class Mode { loading, guest, member };

  explicit BindPhonePageModel(QObject* parent = nullptr);
  BindPhonePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  Mode mode() const { return mode_; }
  QString modeName() const;
  QString title() const;
  QString intro() const;
  QString submitText() const;

  const QString& phone() const { return phone_; }
  void setPhone(const QString& text) { setField(phone_, text); }
  const QString& code() const { return code_; }
  void setCode(const QString& text) { setField(code_, text); }
  const QString& password() const { return password_; }
  void setPassword(const QString& text) { setField(password_, text); }
  const QString& confirmation() const { return confirmation_; }
  void setConfirmation(const QString& text) { setField(confirmation_, text); }
  const QString& phoneError() const { return phoneError_; }
  const QString& codeError() const { return codeError_; }
  const QString& passwordError() const { return passwordError_; }
  const QString& confirmationError() const { return confirmationError_; }

  bool sendingCode() const { return sendingCode_; }
  SmsCountdown& countdown() { return countdown_; }
  bool codeButtonEnabled() const { return !sendingCode_ && !countdown_.running(); }
  // "获取验证码", or the seconds left followed by "s".
  QString codeButtonText() const;

  // The code button (member mode).
  Q_INVOKABLE void sendCode();
  // The main button and the confirmation field's done key (ignored while one runs).
  Q_INVOKABLE void submit();

  QCoro::Task<> loadMode();
  QCoro::Task<> requestCode();
  QCoro::Task<> bindPhone();

 protected:
  void formReady() override;

 private:
  void setField(QString& field, const QString& text);
  bool validate();

  Mode mode_ = Mode::loading;
  QString phone_, code_, password_, confirmation_;
  QString phoneError_, codeError_, passwordError_, confirmationError_;
  bool sendingCode_ = false;
  bool checked_ = false;
  SmsCountdown countdown_;
};

}  // namespace pellbrook
