#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {

// What the sign-in, register and reset pages share: the container and router
// they work with, their route (for the first load after the entry
// transition) and the snack-bar messages they raise.
class AuthPageModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(pellbrook::RouteLifecycle* route READ route WRITE setRoute NOTIFY routeChanged)

 public:
  static constexpr int kSnackBarMs = 4000;

  explicit AuthPageModel(QObject* parent = nullptr);
  // Tests: a container and router of their own; the page counts as opened.
  AuthPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  RouteLifecycle* route() const { return route_; }
  void setRoute(RouteLifecycle* route);

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void routerChanged();
  void routeChanged();
  void snackBar(const QString& text, int durationMs);

 protected:
  // Runs once, after the page's entry transition while it is still shown.
  virtual QCoro::Task<> onEntered();
  std::shared_ptr<state::Container> container() const { return container_; }
  void showMessage(const QString& text) { emit snackBar(text, kSnackBarMs); }

 private:
  void open();

  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
  QPointer<RouteLifecycle> route_;
  bool opened_ = false;
};

}  // namespace pellbrook
