/*
 * Extends the shared code form with a nickname, its error text and an agreement flag, each exposed
 * to QML with its own change signal. The protected overrides are the hooks that give the base
 * class the two requests and this page's own checks.
 */
#pragma once

#include "ui/pages/auth/code_form_model.h"

namespace pellbrook {

// The register page: nickname, phone number, SMS code, password twice and
// the agreement box; a new account, then the sign-in page.
class RegisterPageModel : public pellbrook::CodeFormModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY nicknameChanged)
  Q_PROPERTY(QString nicknameError READ nicknameError NOTIFY nicknameErrorChanged)
  Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY agreedChanged)

 public:
  static constexpr std::chrono::milliseconds kDefaultRequestTimeout{20000};

  explicit RegisterPageModel(QObject* parent = nullptr);
  RegisterPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString nickname() const { return nickname_; }
  void setNickname(const QString& text);
  QString nicknameError() const { return nicknameError_; }
  bool agreed() const { return agreed_; }
  void setAgreed(bool agreed);
  // The limit on the code request and on the registration.
  void setRequestTimeout(std::chrono::milliseconds limit) { requestTimeout_ = limit; }

  Q_INVOKABLE void openUserAgreement();
  Q_INVOKABLE void openPrivacyPolicy();

 signals:
  void nicknameChanged();
  void nicknameErrorChanged();
  void agreedChanged();

 protected:
  // Reads the fields and the time limit when called, not when the returned function runs; a later
  // setRequestTimeout affects only requests built after it.
  std::function<QCoro::Task<>()> makeCodeRequest(std::shared_ptr<AuthService> service) const override;
  std::function<QCoro::Task<>()> makeSubmitRequest(std::shared_ptr<AuthService> service) const override;
  // Refreshes nicknameError as a side effect, besides returning the verdict.
  bool validateOwnFields() override;
  bool readyToSubmit() override;
  std::optional<QString> sendCodeAction() const override { return QStringLiteral("register_send_code"); }
  std::optional<QString> submitAction() const override { return QStringLiteral("register_submit"); }

 private:
  QString nickname_;
  // Empty means no error. Only validateOwnFields writes it, so editing the nickname leaves the old
  // message until the next check.
  QString nicknameError_;
  bool agreed_ = false;
  std::chrono::milliseconds requestTimeout_ = kDefaultRequestTimeout;
};

}  // namespace pellbrook
