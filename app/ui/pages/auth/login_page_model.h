#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

#include "ui/pages/auth/auth_page_model.h"

namespace pellbrook {

// The sign-in page: phone number and password, remembered between openings,
// with the guest session's fallback of binding the number to the guest account.
// After a new account or a new password the page shows that number instead
// (and no remembered password): handed back by the form it opened, or given
// as the route's "phone".
class LoginPageModel : public pellbrook::AuthPageModel {
  Q_OBJECT
  QML_ELEMENT
  // The route's arguments: "timeoutsMs" (the first is the sign-in limit).
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY argumentsChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString loadingText READ loadingText CONSTANT)

 public:
  static constexpr std::chrono::milliseconds kDefaultSignInTimeout{20000};
  static inline const QString kSignedInLocation = QStringLiteral("/pdf-resources");
  static inline const QString kLocation = QStringLiteral("/login");
  // The number to fill in: a route argument, and what the register and reset
  // pages hand back when they pop.
  static inline const QString kPhoneArgument = QStringLiteral("phone");

  explicit LoginPageModel(QObject* parent = nullptr);
  LoginPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);
  std::chrono::milliseconds signInTimeout() const;

  QString phone() const { return phone_; }
  void setPhone(const QString& phone);
  QString password() const { return password_; }
  void setPassword(const QString& password);
  QString phoneError() const { return phoneError_; }
  QString passwordError() const { return passwordError_; }
  bool loading() const { return loading_; }
  QString loadingText() const { return QStringLiteral("正在登录..."); }

  Q_INVOKABLE void login();
  Q_INVOKABLE void openForgotPassword();
  Q_INVOKABLE void openRegister();
  // Leaves the page after a sign-in the other platforms' section completed.
  Q_INVOKABLE void leaveAfterSignIn(const QVariant& popResult) { finishSuccessfulLogin(popResult); }

  // The sign-in behind login(), for tests to await.
  QCoro::Task<> submit();
  // Fills the fields from the remembered phone number and password.
  QCoro::Task<> loadSavedCredentials();

 signals:
  void argumentsChanged();
  void fieldsChanged();
  void changed();

 protected:
  QCoro::Task<> onEntered() override;

 private:
  bool validate();
  // Opens the register or reset page; the number it was done with comes back.
  QCoro::Task<> openFormForNumber(QString location);
  void fillInNumber(const QString& phone);
  std::optional<QString> givenNumber() const;
  QCoro::Task<> signIn(QString phone, QString password);
  void finishSuccessfulLogin(const QVariant& popResult);
  void setLoading(bool loading);

  QVariantMap arguments_;
  QString phone_;
  QString password_;
  QString phoneError_;
  QString passwordError_;
  bool loading_ = false;
};

}  // namespace pellbrook
