#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/state/container.h"
#include "ui/navigation/app_router.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

class AuthStatusPoller;
class OnlineTimeTracker;
class PageScope;

// The root of one app generation. After the first frame it follows the route
// for the update guard and starts the update client; once the privacy
// agreement is accepted (checked every 100 ms) it fills the API client's auth
// hooks and starts the status poll, the online-time tracker and analytics,
// exactly once. Going away stops the poll and the tracker. Its QML context
// carries the page scope of its generation: every page model made below it
// takes its container and router from there. In QML it is `AppRootModel`:
// `AppRoot` is the root's QML file, which holds it.
class AppRoot : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_NAMED_ELEMENT(AppRootModel)
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppBootstrap* bootstrap READ bootstrap WRITE setBootstrap NOTIFY bootstrapChanged)
  Q_PROPERTY(pellbrook::AppRouter* router READ router NOTIFY bootstrapChanged)
  Q_PROPERTY(bool servicesStarted READ servicesStarted NOTIFY servicesStartedChanged)
  // The theme the app is built with (the same object as the QML singleton `Theme`).
  Q_PROPERTY(pellbrook::AppTheme* theme READ theme CONSTANT)

 public:
  static constexpr int kAgreementCheckIntervalMs = 100;

  // From QML: set `bootstrap`; the container and router of its current
  // generation become the page scope at once and are taken when the
  // component completes.
  explicit AppRoot(QObject* parent = nullptr);
  // Directly (tests): this container and router, this frame scheduler.
  AppRoot(std::shared_ptr<state::Container> container, AppRouter* router, FrameScheduler afterNextFrame,
        QObject* parent = nullptr);
  ~AppRoot() override;

  AppBootstrap* bootstrap() const { return bootstrap_; }
  void setBootstrap(AppBootstrap* bootstrap);
  AppRouter* router() const { return router_; }
  bool servicesStarted() const { return servicesStarted_; }
  AppTheme* theme() const { return &AppTheme::instance(); }

  // The update client of this generation, for the update dialog.
  Q_INVOKABLE QObject* updateService();

  // Follows the theme and registers the after-first-frame step; QML does it
  // on completion.
  void start();

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void bootstrapChanged();
  void servicesStartedChanged();
  // The update client has an installer ready; the window shows the update dialog.
  void updateReadyToInstall();
  // A word for the window's snack bar from a service of the app (the online reward).
  void notice(const QString& text);

 private:
  void followTheme();
  void afterFirstFrame();
  void reportRouteToUpdateGuard();
  QCoro::Task<> initializeThirdPartyServices();
  void installAuthHooks();
  QCoro::Task<> signOutLocally(QString reason);

  QPointer<AppBootstrap> bootstrap_;
  PageScope* pageScope_ = nullptr;
  std::shared_ptr<state::Container> container_;
  bool containerUsable() const { return container_ && !container_->isDisposed(); }
  QPointer<AppRouter> router_;
  FrameScheduler afterNextFrame_;
  bool started_ = false;
  bool servicesStarted_ = false;
  std::shared_ptr<AuthStatusPoller> authStatusPoller_;
  std::shared_ptr<OnlineTimeTracker> onlineTimeTracker_;
  QMetaObject::Connection routeConnection_;
  state::Subscription themeSubscription_;
};

}  // namespace pellbrook
