#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>

namespace pellbrook {
namespace {
AppLifecycleState fromQt(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::Paused;
  }
  return AppLifecycleState::Resumed;
}
}  // namespace

bool isForeground(AppLifecycleState state) {
  return state == AppLifecycleState::Resumed || state == AppLifecycleState::Inactive;
}

QtAppLifecycle::QtAppLifecycle() {
  // Without a GUI application (tools, some tests) there is no state: the app
  // counts as in front, as it does before the first report.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState qtState) {
    const AppLifecycleState next = fromQt(qtState);
    if (next == state_) return;
    state_ = next;
    emit stateChanged(state_);
  });
}

void SettableAppLifecycle::set(AppLifecycleState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged(state_);
}

}  // namespace pellbrook
