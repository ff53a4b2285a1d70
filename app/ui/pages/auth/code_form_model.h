#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

#include "ui/pages/auth/auth_page_model.h"
#include "ui/pages/auth/sms_countdown.h"

namespace pellbrook {

class AuthService;

// A form that asks for an SMS code and then sends a phone number, the code
// and a new password twice: the register and reset pages. A field is empty
// only when it has no characters; nothing is trimmed. After success the app
// returns to the sign-in page the form was opened from (or opens one in the
// form's place), which then shows the number just used.
class CodeFormModel : public pellbrook::AuthPageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
  Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(pellbrook::SmsCountdown* countdown READ countdown CONSTANT)
  Q_PROPERTY(QString codeButtonText READ codeButtonText NOTIFY codeButtonChanged)
  Q_PROPERTY(bool codeButtonEnabled READ codeButtonEnabled NOTIFY codeButtonChanged)

 public:
  struct Texts {
    QString passwordEmpty;
    QString confirmationEmpty;
    QString success;
  };

  QString phone() const { return phone_; }
  void setPhone(const QString& text);
  QString code() const { return code_; }
  void setCode(const QString& text);
  QString password() const { return password_; }
  void setPassword(const QString& text);
  QString confirmation() const { return confirmation_; }
  void setConfirmation(const QString& text);
  QString phoneError() const { return phoneError_; }
  QString codeError() const { return codeError_; }
  QString passwordError() const { return passwordError_; }
  QString confirmationError() const { return confirmationError_; }
  bool loading() const { return loading_; }
  SmsCountdown* countdown() const { return countdown_; }
  QString codeButtonText() const { return SmsCountdown::sendButtonText(countdown_->seconds()); }
  bool codeButtonEnabled() const { return !countdown_->running(); }

  Q_INVOKABLE void sendCode();
  Q_INVOKABLE void submit();

  // The flows behind the buttons, for tests to await.
  QCoro::Task<> sendCodeNow();
  QCoro::Task<> submitNow();

 signals:
  void fieldsChanged();
  void changed();
  void codeButtonChanged();

 protected:
  CodeFormModel(Texts texts, QObject* parent);
  CodeFormModel(Texts texts, std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent);

  // Each is called before the first wait of its flow; what they return must
  // hold copies of what it needs, as the page may close while it runs.
  virtual std::function<QCoro::Task<>()> makeCodeRequest(std::shared_ptr<AuthService> service) const = 0;
  virtual std::function<QCoro::Task<>()> makeSubmitRequest(std::shared_ptr<AuthService> service) const = 0;
  // Validates what the base does not hold; true when all fields pass.
  virtual bool validateOwnFields() { return true; }
  // A last check after the fields passed (the register page's agreement).
  virtual bool readyToSubmit() { return true; }
  // The analytics actions of the two flows; none: nothing is recorded.
  virtual std::optional<QString> sendCodeAction() const { return std::nullopt; }
  virtual std::optional<QString> submitAction() const { return std::nullopt; }

  // Null outside a running app (no container): the requests then fail with kNoService.
  std::shared_ptr<AuthService> authService() const;
  static inline const QString kNoService = QStringLiteral("操作失败，请稍后重试");
  void setLoading(bool loading);

 private:
  void connectCountdown();
  void returnToSignIn(const QString& phone);

  Texts texts_;
  SmsCountdown* countdown_;
  QString phone_;
  QString code_;
  QString password_;
  QString confirmation_;
  QString phoneError_;
  QString codeError_;
  QString passwordError_;
  QString confirmationError_;
  bool loading_ = false;
};

}  // namespace pellbrook
