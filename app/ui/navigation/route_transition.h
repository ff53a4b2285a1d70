#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// Where a routed page stands in its navigator (a StackView): its entry
// transition is running, has finished, or the page has left the navigator.
// The routed-page host drives it from the StackView's activation.
class RouteLifecycle : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
 public:
  enum class Phase { entering, entered, removed };
  Q_ENUM(Phase)

  using QObject::QObject;
  Phase phase() const { return phase_; }

  // The StackView activated the page: its entry transition has finished, or
  // (once entered) the page it had covered came off, so it shows again.
  Q_INVOKABLE void markEntered();
  // The page has left its navigator; it never enters again.
  Q_INVOKABLE void markRemoved();

 signals:
  void phaseChanged();
  // The page is shown again after a page pushed over it went away.
  void shownAgain();

 private:
  Phase phase_ = Phase::entering;
};

// The route of a page: its `route` property, else that of the nearest item
// above it that has one. Null outside any navigator.
RouteLifecycle* routeOf(QObject* page);

// True once the page's route has finished its entry transition and the page
// is still shown; false when the page (or its route) went away first. A page
// outside any navigator counts as entered.
QCoro::Task<bool> waitForRouteTransition(QPointer<QObject> page);

// Runs `action` after the page's entry transition, only while the page is
// still shown.
QCoro::Task<> runAfterRouteTransition(QPointer<QObject> page, std::function<QCoro::Task<>()> action);

// The same, not awaited: how a page starts its first load.
void scheduleAfterRouteTransition(QObject* page, std::function<QCoro::Task<>()> action);

}  // namespace pellbrook
