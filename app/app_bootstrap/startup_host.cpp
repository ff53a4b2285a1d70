/*
 * Runs the start-up steps one after another in a coroutine and publishes the finished bootstrap to
 * QML. After each wait it checks that the host still exists before touching members.
 */
#include "app_bootstrap/startup_host.h"

#include <QJSEngine>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {
// The QPointer turns null by itself when the host is destroyed.
QPointer<StartupHost>& sharedInstance() {
  static QPointer<StartupHost> host;
  return host;
}
}  // namespace

StartupHost::StartupHost(StartupSteps steps, FrameScheduler afterNextFrame,
                         std::vector<state::Override> containerOverrides, QObject* parent)
    : QObject(parent),
      steps_(std::move(steps)),
      afterNextFrame_(std::move(afterNextFrame)),
      containerOverrides_(std::move(containerOverrides)) {}

void StartupHost::setInstance(StartupHost* host) { sharedInstance() = host; }

StartupHost* StartupHost::create(QQmlEngine*, QJSEngine*) {
  StartupHost* host = sharedInstance();
  QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
  return host;
}

void StartupHost::retry() { launch(prepareApplication(), QStringLiteral("应用启动")); }

QCoro::Task<> StartupHost::prepareApplication() {
  if (preparing_) co_return;
  // Set before the first suspension, so a retry pressed during a run returns at the check above.
  setPreparing(true);
  setStartupFailed(false);
  auto alive = guardOf(this);
  try {
    std::shared_ptr<PreferencesStore> preferences = co_await steps_.loadPreferences();
    if (!alive) co_return;
    // A try block of its own keeps this failure from the outer catch, which would end the
    // start-up.
    try {
      co_await steps_.prepareUserDatabase(preferences);
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 用户数据库准备失败，应用将使用默认主题继续启动: ") + errorText(e));
    }
    if (!alive) co_return;
    co_await steps_.initializeApiEndpoint();
    if (!alive) co_return;
    auto* made = new AppBootstrap(preferences, afterNextFrame_, containerOverrides_, this);
    if (firstFrame_) {
      // A window that never draws (hidden) gets its tree a second later.
      auto drawing = firstFrame_->wait(std::chrono::seconds(1));
      co_await drawing;
      if (!alive) co_return;
    }
    // QML sees a null bootstrap until this point, although the object was made before the wait for
    // the first frame.
    bootstrap_ = made;
    emit bootstrapChanged();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("应用启动失败: ") + errorText(e));
    if (alive) setStartupFailed(true);
  }
  // Reached after success and after a caught failure alike, so retry() can run again; the early
  // returns happen only when the host is gone.
  if (alive) setPreparing(false);
}

void StartupHost::setStartupFailed(bool failed) {
  if (startupFailed_ == failed) return;
  startupFailed_ = failed;
  emit startupFailedChanged();
}

void StartupHost::setPreparing(bool preparing) {
  if (preparing_ == preparing) return;
  preparing_ = preparing;
  emit preparingChanged();
}

}  // namespace pellbrook
