/*
 * Takes one app tree from QML set-up to running services. The page scope exists as soon as the
 * bootstrap is set, the container and router are taken on completion, and the theme is followed
 * before the first frame, while route tracking, updates and background services wait until after
 * it. Callbacks that may outlive the root hold a guard or a QPointer, and containerUsable() covers
 * a container that was disposed while the root still exists.
 */
#include "app_bootstrap/app_root.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include <utility>

#include "app_bootstrap/app_bootstrap.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/api/api_auth_hooks.h"
#include "data/storage/storage_service.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "services/analytics_service.h"
#include "services/auth_status_poller.h"
#include "services/online_time_tracker.h"
#include "services/windows_update_guard.h"
#include "services/windows_update_service.h"
#include "ui/page_model/page_scope.h"
#include "ui/theme/theme_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {

AppRoot::AppRoot(QObject* parent) : QObject(parent) {}

AppRoot::AppRoot(std::shared_ptr<state::Container> container, AppRouter* router, FrameScheduler afterNextFrame,
             QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router), afterNextFrame_(std::move(afterNextFrame)) {}

// The poller and tracker are shared pointers read from the container, so releasing them here need
// not end their work; they are stopped explicitly. Both are null if the services never started.
AppRoot::~AppRoot() {
  themeSubscription_.close();
  QObject::disconnect(routeConnection_);
  if (authStatusPoller_) authStatusPoller_->stopPolling();
  if (onlineTimeTracker_) onlineTimeTracker_->stop();
  // The auth hooks stay filled until the next root fills them; they check
  // that this root still exists before they touch anything.
}

void AppRoot::setBootstrap(AppBootstrap* bootstrap) {
  if (bootstrap_ == bootstrap) return;
  bootstrap_ = bootstrap;
  // Before anything below completes: QML sets every binding of the tree
  // before it completes any of its objects.
  if (bootstrap_) {
    // The new scope is installed before the old one is released, and the old one goes only from
    // the event loop, so the context never names a deleted scope. A null bootstrap leaves the
    // current scope in place.
    PageScope* previous = std::exchange(pageScope_, new PageScope(bootstrap_->sharedContainer(), bootstrap_->router(), this));
    PageScope::install(qmlContext(this), pageScope_);
    if (previous) previous->deleteLater();
  }
  emit bootstrapChanged();
}

void AppRoot::componentComplete() {
  if (bootstrap_) {
    container_ = bootstrap_->sharedContainer();
    router_ = bootstrap_->router();
    QPointer<AppBootstrap> b = bootstrap_;
    // The scheduler may be used after the bootstrap is gone; the callback is then dropped.
    afterNextFrame_ = [b](std::function<void()> cb) {
      if (b) b->afterNextFrame(std::move(cb));
    };
    // router shares this notify signal, and router_ has only now been set, so bindings evaluated
    // earlier have to read it again.
    emit bootstrapChanged();
  }
  start();
}

void AppRoot::start() {
  // Without a container or scheduler this returns before started_ is set, so a later call can
  // still start the root.
  if (started_ || !container_ || !afterNextFrame_) return;
  started_ = true;
  followTheme();
  afterNextFrame_([alive = guardOf(this)] {
    if (alive) alive->afterFirstFrame();
  });
}

void AppRoot::followTheme() {
  try {
    // Firing immediately applies the current theme inside this call, so an exception while the
    // theme is first built lands in the catch below and the default theme is used.
    themeSubscription_ = container_->listen(
        themeProvider,
        [](const std::shared_ptr<ThemeNotifier>& notifier) { AppTheme::instance().setData(notifier->state()); },
        /*fireImmediately=*/true);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 主题加载失败，使用默认主题: ") + errorText(e));
    AppTheme::instance().setData(createAppTheme(kDefaultThemeName));
  }
}

void AppRoot::afterFirstFrame() {
  if (!containerUsable()) return;
  if (router_) {
    routeConnection_ = connect(router_, &AppRouter::locationChanged, this, &AppRoot::windowsRouteChanged);
  }
  // The signal reports only later moves, so the route already open is passed on by hand.
  windowsRouteChanged();

  auto updateService = container_->read(windowsUpdateServiceProvider);
  updateService->start([alive = guardOf(this)] {
    if (alive) emit alive->updateReadyToInstall();
  });

  launch(initializeThirdPartyServices(), QStringLiteral("后台服务启动"));
}

QObject* AppRoot::windowsUpdateService() {
  if (!containerUsable()) return nullptr;
  auto* service = container_->read(windowsUpdateServiceProvider).get();
  // Owned by the container: QML must never collect it.
  QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
  return service;
}

void AppRoot::windowsRouteChanged() {
  if (router_) WindowsUpdateGuard::instance().setCurrentRoutePath(router_->path());
}

QCoro::Task<> AppRoot::initializeThirdPartyServices() {
  if (servicesStarted_ || !containerUsable()) co_return;
  // Each check that finds no acceptance queues the next one and ends. If the user accepts 250 ms
  // after the first check, the services start at about the 300 ms check.
  if (!privacyAgreementAcceptedIn(*container_)) {
    // One pending check at a time; the timer dies with this root.
    QTimer::singleShot(kAgreementCheckIntervalMs, this, [this] {
      launch(initializeThirdPartyServices(), QStringLiteral("后台服务启动"));
    });
    co_return;
  }

  // Set before anything is started or awaited, so another call returns at the top and cannot
  // connect the reward signal twice.
  servicesStarted_ = true;
  emit servicesStartedChanged();
  container_->read(currentUserProvider);  // restores the cached user
  installAuthHooks();
  authStatusPoller_ = container_->read(authStatusPollerProvider);
  authStatusPoller_->startPolling();
  onlineTimeTracker_ = container_->read(onlineTimeTrackerProvider);
  connect(onlineTimeTracker_.get(), &OnlineTimeTracker::rewardArrived, this,
          [this] { emit notice(OnlineTimeTracker::kRewardArrivedText); });
  onlineTimeTracker_->start();
  // Awaited last, so a slow analytics set-up holds back none of the services above.
  co_await AnalyticsService::instance().initialize();
}

void AppRoot::installAuthHooks() {
  QPointer<AppRoot> self(this);
  ApiAuthHooks::onSessionExpired() = [self]() -> QCoro::Task<> {
    if (!self || !self->containerUsable()) co_return;
    co_await self->signOutLocally(QStringLiteral("session_revoked"));
  };
  ApiAuthHooks::onAuthEvent() = [self](const QString& code) {
    if (!self || !self->containerUsable()) return;
    // A successful refresh resets the auth state at once; every other code becomes the reason for
    // a local sign-out.
    if (code == QLatin1String("refresh_success")) {
      self->container_->read(authStateProvider)->reset();
      return;
    }
    // Not inside the API client's own handling: after its current call returns.
    QTimer::singleShot(0, self, [self, code] {
      if (self && self->containerUsable()) launch(self->signOutLocally(code), QStringLiteral("退出登录"));
    });
  };
}

// The reason is taken by value because the coroutine still needs it after suspending. The session
// is invalidated first, and the auth state changes only if the root and its container survived
// that wait.
QCoro::Task<> AppRoot::signOutLocally(QString reason) {
  auto alive = guardOf(this);
  auto user = container_->read(currentUserProvider);
  co_await user->invalidateSession();
  if (!alive || !containerUsable()) co_return;
  container_->read(authStateProvider)->enterWillLogout(reason);
}

}  // namespace pellbrook
