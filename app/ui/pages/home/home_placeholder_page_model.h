#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The start page until the home shell is built: the subjects of the local
// question bank, each opening its chapter list, and the account's ways in and
// out, so that every finished page can be reached from the running app.
class HomePlaceholderPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // Rows {id, name}, ordered as the bank orders them.
  Q_PROPERTY(QVariantList subjects READ subjects NOTIFY subjectsChanged)
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString subjectsStatus READ subjectsStatus NOTIFY subjectsChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
  Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY accountChanged)

 public:
  static inline const QString kLogin = QStringLiteral("/login");
  static inline const QString kRegister = QStringLiteral("/register");
  static inline const QString kEditProfile = QStringLiteral("/edit_profile");
  static inline const QString kChangePassword = QStringLiteral("/settings/change_password");

  explicit HomePlaceholderPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  HomePlaceholderPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList subjects() const { return subjects_; }
  QString subjectsStatus() const { return subjectsStatus_; }
  bool signedIn() const { return signedIn_; }
  QString userName() const { return userName_; }
  bool signingOut() const { return signingOut_; }

  // The subject's chapter list.
  Q_INVOKABLE void openSubject(const QString& subjectId);
  // One of the account pages above (anything else is ignored).
  Q_INVOKABLE void openAccountPage(const QString& location);
  Q_INVOKABLE void signOut();
  QCoro::Task<> signOutNow();

 signals:
  // Separate, so that a change of the user does not rebuild the subject rows.
  void subjectsChanged();
  void accountChanged();
  // A snack-bar text.
  void message(const QString& text, bool failure);

 protected:
  void pageReady() override { connectSources(); }

 private:
  void connectSources();
  void updateSubjects();
  void updateAccount();

  QVariantList subjects_;
  QString subjectsStatus_ = QStringLiteral("loading");
  bool signedIn_ = false;
  QString userName_;
  bool signingOut_ = false;
};

}  // namespace pellbrook
