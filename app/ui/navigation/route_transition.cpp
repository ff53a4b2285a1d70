/*
 * Delays a page's work until its entry transition is over. A lifecycle moves from entering to
 * entered to removed and signals each change; the waiting coroutine finds the lifecycle through
 * the page or its parent items, suspends until the phase settles, and reports whether the page is
 * still shown. The action runs only on a true answer. Page and route are held through QPointer and
 * checked again after waiting, since either may be destroyed meanwhile.
 */
#include "ui/navigation/route_transition.h"

#include <QQuickItem>
#include <QTimer>

#include "core/async/launch.h"
#include "core/async/one_shot.h"

namespace pellbrook {

void RouteLifecycle::markEntered() {
  // Tested before the phase changes, so the first call emits only phaseChanged and later ones only
  // shownAgain. After removal neither is emitted.
  if (phase_ == Phase::entered) emit shownAgain();
  if (phase_ != Phase::entering) return;
  phase_ = Phase::entered;
  emit phaseChanged();
}

void RouteLifecycle::markRemoved() {
  if (phase_ == Phase::removed) return;
  phase_ = Phase::removed;
  emit phaseChanged();
}

RouteLifecycle* routeOf(QObject* page) {
  if (!page) return nullptr;
  // A missing property converts to null, so the search simply moves on to the parent items.
  if (auto* route = page->property("route").value<RouteLifecycle*>()) return route;
  auto* item = qobject_cast<QQuickItem*>(page);
  for (item = item ? item->parentItem() : nullptr; item; item = item->parentItem()) {
    if (auto* route = item->property("route").value<RouteLifecycle*>()) return route;
  }
  return nullptr;
}

namespace {

// The end of the frame being built: everything queued now has run.
QCoro::Task<> endOfFrame() {
  OneShot<bool> frame;
  QTimer::singleShot(0, QCoreApplication::instance(), [frame]() mutable { frame.complete(true); });
  auto wait = frame.wait(std::chrono::milliseconds(-1));
  co_await wait;
}

}  // namespace

QCoro::Task<bool> waitForRouteTransition(QPointer<QObject> page) {
  auto firstFrame = endOfFrame();
  co_await std::move(firstFrame);
  if (!page) co_return false;
  QPointer<RouteLifecycle> route = routeOf(page);
  if (!route) co_return true;
  if (route->phase() == RouteLifecycle::Phase::removed) co_return false;
  if (route->phase() == RouteLifecycle::Phase::entering) {
    OneShot<bool> outcome;
    auto connection = QObject::connect(route.data(), &RouteLifecycle::phaseChanged, route.data(), [route, outcome]() mutable {
      if (route) outcome.complete(route->phase() == RouteLifecycle::Phase::entered);
    });
    // Going away while waiting ends the wait too.
    auto destroyed = QObject::connect(route.data(), &QObject::destroyed, QCoreApplication::instance(),
                                      [outcome]() mutable { outcome.complete(false); });
    auto wait = outcome.wait(std::chrono::milliseconds(-1));
    const std::optional<bool> entered = co_await wait;
    QObject::disconnect(connection);
    QObject::disconnect(destroyed);
    // Removal and destruction both complete the wait with false.
    if (!entered.value_or(false)) co_return false;
  }
  auto nextFrame = endOfFrame();
  co_await std::move(nextFrame);
  // The phase is read again because the page may have been removed during that last turn of the
  // event loop.
  co_return page && route && route->phase() == RouteLifecycle::Phase::entered;
}

QCoro::Task<> runAfterRouteTransition(QPointer<QObject> page, std::function<QCoro::Task<>()> action) {
  auto wait = waitForRouteTransition(page);
  const bool shown = co_await std::move(wait);
  if (!shown || !page) co_return;
  // The action is a by-value parameter, so it and its captures stay alive in this coroutine while
  // the task runs.
  auto task = action();
  co_await std::move(task);
}

void scheduleAfterRouteTransition(QObject* page, std::function<QCoro::Task<>()> action) {
  launch(runAfterRouteTransition(QPointer<QObject>(page), std::move(action)), QStringLiteral("页面首次加载"));
}

}  // namespace pellbrook
