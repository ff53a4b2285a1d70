#pragma once

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

class AuthService;
class CurrentUserNotifier;

// What the account form pages share: the submitting flag, the failure of a
// request worded for users, and leaving with a result. A page is still shown exactly as long as its
// model lives; coroutines check a guard after each wait, so a closed page
// neither redraws, tells nor navigates.
class AccountFormPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

 public:
  explicit AccountFormPageModel(QObject* parent = nullptr);
  // Tests: this container and router; call componentComplete() as QML would.
  AccountFormPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool submitting() const { return submitting_; }

 signals:
  void changed();

 protected:
  // Takes the page's router entry, then runs formReady().
  void pageReady() final;
  // Runs once the form is set up (QML: after completion; tests: when they
  // call componentComplete()).
  virtual void formReady() {}

  std::shared_ptr<CurrentUserNotifier> currentUser() const;
  std::shared_ptr<AuthService> authService() const;

  void setSubmitting(bool on);
  using PageModel::showFailure;
  // The error worded for users, as a failure.
  void showFailure(std::exception_ptr error);
  // Leaves with `true`, unless something else has been opened on top meanwhile.
  void closeWithSuccess();
  // One submission after the page's own checks: the submitting flag around
  // `request`, then `successText` and the page closed, or the failure shown.
  // `request` runs to its end even when the page closes meanwhile.
  QCoro::Task<> submitAndClose(std::function<QCoro::Task<>()> request, QString successText);

 private:
  QVariant entryId_;
  bool submitting_ = false;
};

}  // namespace pellbrook
