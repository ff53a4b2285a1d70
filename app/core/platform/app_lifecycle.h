#pragma once

#include <QObject>

#include <memory>

#include "core/state/provider.h"

namespace pellbrook {

// Whether the app is in front of the user. Desktop windows report Inactive
// when they merely lose the focus, which still counts as in front.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused };
// Resumed and inactive: the user can see the app.
bool isForeground(AppLifecycleState state);

// The app's foreground state and its changes. The default follows
// QGuiApplication; tests put a SettableAppLifecycle in its place.
class AppLifecycle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual AppLifecycleState state() const = 0;
  bool inForeground() const { return isForeground(state()); }

 signals:
  void stateChanged(pellbrook::AppLifecycleState state);
};

class QtAppLifecycle final : public AppLifecycle {
  Q_OBJECT
 public:
  QtAppLifecycle();
  AppLifecycleState state() const override { return state_; }

 private:
  AppLifecycleState state_ = AppLifecycleState::Resumed;
};

class SettableAppLifecycle final : public AppLifecycle {
  Q_OBJECT
 public:
  using AppLifecycle::AppLifecycle;
  AppLifecycleState state() const override { return state_; }
  void set(AppLifecycleState state);

 private:
  AppLifecycleState state_ = AppLifecycleState::Resumed;
};

inline const state::Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider(
    [](state::Ref&) -> std::shared_ptr<AppLifecycle> { return std::make_shared<QtAppLifecycle>(); },
    QStringLiteral("appLifecycleProvider"));

}  // namespace pellbrook
