#include "ui/page_model/page_model.h"

#include "data/session/user_data_owner_provider.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {

PageModel::PageModel(QObject* parent) : QObject(parent) {}

PageModel::PageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {}

PageModel::~PageModel() { stopListening(); }

void PageModel::componentComplete() {
  if (ready_) return;
  if (PageScope* scope = PageScope::of(this)) {
    if (!container_) container_ = scope->container();
    if (!router_) setRouter(scope->router());
  }
  ready_ = true;
  pageReady();
}

void PageModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  AppRouter* previous = router_;
  router_ = router;
  routerReplaced(previous);
  emit routerChanged();
}

void PageModel::setRoute(RouteLifecycle* route) {
  if (route_ == route) return;
  route_ = route;
  emit routeChanged();
}

void PageModel::stopListening() {
  subscriptions_.clear();
  followsUser_ = false;
}

void PageModel::followSignedInUser() {
  if (followsUser_) return;
  followsUser_ = true;
  listen(userDataOwnerProvider, [this](const auto&) { signedInUserChanged(); });
}

}  // namespace pellbrook
