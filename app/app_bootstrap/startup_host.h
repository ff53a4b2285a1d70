#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "app_bootstrap/app_bootstrap.h"
#include "app_bootstrap/startup_steps.h"
#include "core/async/one_shot.h"

class QQmlEngine;
class QJSEngine;

namespace pellbrook {

// The first thing the app runs: behind a blank placeholder it loads the
// preferences, prepares the user database and the API endpoint, then hands
// over to the bootstrap for good. A failure shows "启动失败，点击重试".
class StartupHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool startupFailed READ startupFailed NOTIFY startupFailedChanged)
  Q_PROPERTY(bool preparing READ preparing NOTIFY preparingChanged)
  Q_PROPERTY(pellbrook::AppBootstrap* bootstrap READ bootstrap NOTIFY bootstrapChanged)

 public:
  StartupHost(StartupSteps steps, FrameScheduler afterNextFrame,
              std::vector<state::Override> containerOverrides = {}, QObject* parent = nullptr);

  bool startupFailed() const { return startupFailed_; }
  bool preparing() const { return preparing_; }
  AppBootstrap* bootstrap() const { return bootstrap_; }

  // Runs the start-up sequence; a second call while one runs does nothing.
  QCoro::Task<> prepareApplication();
  // The retry button.
  Q_INVOKABLE void retry();
  // How the bootstrap it makes waits for "after the next frame".
  void setFrameScheduler(FrameScheduler scheduler) { afterNextFrame_ = std::move(scheduler); }
  // Completed when the window has drawn its first frame. The bootstrap is made
  // before it (its container starts preparing the data) and handed to the view
  // after it: a first frame drawn with the whole tree keeps the UI thread
  // waiting for all of it. Without one (tests) the bootstrap is handed over at once.
  void setFirstFrame(OneShot<bool> shown) { firstFrame_ = std::move(shown); }

  // QML gets the one C++-owned instance.
  static void setInstance(StartupHost* host);
  static StartupHost* create(QQmlEngine*, QJSEngine*);

 signals:
  void startupFailedChanged();
  void preparingChanged();
  void bootstrapChanged();

 private:
  void setStartupFailed(bool failed);
  void setPreparing(bool preparing);

  StartupSteps steps_;
  FrameScheduler afterNextFrame_;
  std::vector<state::Override> containerOverrides_;
  std::optional<OneShot<bool>> firstFrame_;
  bool startupFailed_ = false;
  bool preparing_ = false;
  AppBootstrap* bootstrap_ = nullptr;
};

}  // namespace pellbrook
