/*
 * Schedules a page's first load for after the entry transition: pageReady() queues a task that
 * calls the overridable onEntered().
 */
#include "ui/pages/auth/auth_page_model.h"

#include "ui/navigation/route_transition.h"

namespace pellbrook {

AuthPageModel::AuthPageModel(QObject* parent) : PageModel(parent) {}

AuthPageModel::AuthPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void AuthPageModel::pageReady() {
  QPointer<AuthPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    // The page may be destroyed before the transition ends; the pointer is then null.
    if (!self) co_return;
    auto entered = self->onEntered();
    co_await std::move(entered);
  });
}

QCoro::Task<> AuthPageModel::onEntered() { co_return; }

}  // namespace pellbrook
