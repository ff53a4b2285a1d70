#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {

// The base of every page's model (and of the gates' and the main shell's):
// the provider container and the router it works with, the route of its page,
// and the subscriptions that live as long as the page.
//
// From QML the model finds its container and router in the page scope of the
// app root (see PageScope) when the component completes; a `router` set by the
// page wins. Tests hand both to the second constructor; a subclass's test
// constructor ends with componentComplete(), as QML would.
//
// Data of the signed-in user is listened to with listenToUserData: when
// another user signs in or the user signs out, signedInUserChanged() runs
// first (the page forgets what it shows of the previous user), then the
// provider, which drops its value on such a change itself, delivers the new
// user's data.
class PageModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(pellbrook::RouteLifecycle* route READ route WRITE setRoute NOTIFY routeChanged)

 public:
  explicit PageModel(QObject* parent = nullptr);
  PageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~PageModel() override;

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  RouteLifecycle* route() const { return route_; }
  void setRoute(RouteLifecycle* route);
  const std::shared_ptr<state::Container>& container() const { return container_; }
  // The container is there and not disposed (a restart disposes the old one).
  bool hasContainer() const { return container_ && !container_->isDisposed(); }
  // componentComplete has run.
  bool isReady() const { return ready_; }

  void classBegin() override {}
  // Takes the container and router of the page scope, then runs pageReady() once.
  void componentComplete() final;

 signals:
  void routerChanged();
  void routeChanged();

 protected:
  // The model is set up: start listening and loading here.
  virtual void pageReady() {}
  // The router was replaced (`previous` may be null).
  virtual void routerReplaced(AppRouter* previous) { Q_UNUSED(previous) }
  // Another user signed in, or the user signed out: drop what the page shows
  // of the previous user. Runs before the user's providers tell their news.
  virtual void signedInUserChanged() {}

  // `onChange(value)` on every change of `provider`, until stopListening() or
  // the page goes.
  template <class P, class F>
  void listen(const P& provider, F&& onChange) {
    if (!hasContainer()) return;
    subscriptions_.push_back(container_->listen(provider, std::forward<F>(onChange)));
  }
  // The same for a provider that holds the signed-in user's data (its recipe
  // calls belongsToSignedInUser).
  template <class P, class F>
  void listenToUserData(const P& provider, F&& onChange) {
    if (!hasContainer()) return;
    followSignedInUser();
    listen(provider, std::forward<F>(onChange));
  }
  // Closes every subscription (a page that listens anew after a change of its arguments).
  void stopListening();

 private:
  void followSignedInUser();

  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
  QPointer<RouteLifecycle> route_;
  std::vector<state::Subscription> subscriptions_;
  bool followsUser_ = false;
  bool ready_ = false;
};

}  // namespace pellbrook
