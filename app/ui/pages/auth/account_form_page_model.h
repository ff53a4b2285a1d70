#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {

class AuthService;
class CurrentUserNotifier;

// What the account form pages share: the container and router, the
// submitting flag, snack-bar messages and leaving with a result. A page is
// still shown exactly as long as its model lives; coroutines check a guard
// after each wait, so a closed page neither redraws, tells nor navigates.
class AccountFormPageModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

 public:
  static constexpr int kMessageMs = 4000;

  explicit AccountFormPageModel(QObject* parent = nullptr);
  // Tests: this container and router; call componentComplete() as QML would.
  AccountFormPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  bool submitting() const { return submitting_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void routerChanged();
  void changed();
  // The page shows `text` in a snack bar for `durationMs`.
  void snackBar(const QString& text, int durationMs);

 protected:
  // Runs once the page is set up (QML: after completion; tests: at once).
  virtual void pageReady() {}

  std::shared_ptr<state::Container> container() const { return container_; }
  std::shared_ptr<CurrentUserNotifier> currentUser() const;
  std::shared_ptr<AuthService> authService() const;

  void setSubmitting(bool on);
  void showMessage(const QString& text);
  // The error worded for users.
  void showError(std::exception_ptr error);
  // Leaves with `true`, unless something else has been opened on top meanwhile.
  void closeWithSuccess();
  // One submission after the page's own checks: the submitting flag around
  // `request`, then `successText` and the page closed, or the failure shown.
  // `request` runs to its end even when the page closes meanwhile.
  QCoro::Task<> submitAndClose(std::function<QCoro::Task<>()> request, QString successText);

 private:
  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
  QVariant entryId_;
  bool submitting_ = false;
};

}  // namespace pellbrook
