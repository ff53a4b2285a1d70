#include "ui/pages/auth/auth_page_model.h"

#include "app_bootstrap/app_bootstrap.h"
#include "core/errors/app_error.h"

namespace pellbrook {

AuthPageModel::AuthPageModel(QObject* parent) : QObject(parent) {}

AuthPageModel::AuthPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {
  open();
}

void AuthPageModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  emit routerChanged();
}

void AuthPageModel::setRoute(RouteLifecycle* route) {
  if (route_ == route) return;
  route_ = route;
  emit routeChanged();
}

void AuthPageModel::componentComplete() {
  if (!container_) {
    if (AppBootstrap* bootstrap = AppBootstrap::mounted()) container_ = bootstrap->sharedContainer();
  }
  open();
}

void AuthPageModel::open() {
  if (opened_) return;
  opened_ = true;
  QPointer<AuthPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    auto entered = self->onEntered();
    co_await std::move(entered);
  });
}

QCoro::Task<> AuthPageModel::onEntered() { co_return; }

}  // namespace pellbrook
