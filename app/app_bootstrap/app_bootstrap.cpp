#include "app_bootstrap/app_bootstrap.h"

#include "app_restart/restart_app.h"
#include "data/areas/must_study/must_study_guest_upgrade.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/app_session.h"
#include "data/storage/storage_service.h"
#include "data/session/user_session_analytics.h"
#include "services/analytics_user_session.h"
#include "ui/widgets/gates/data_initialization_gate_model.h"

namespace pellbrook {

AppBootstrap::AppBootstrap(std::shared_ptr<PreferencesStore> preferences,
                           FrameScheduler afterNextFrame,
                           std::vector<state::Override> extraOverrides, QObject* parent)
    : QObject(parent),
      preferences_(std::move(preferences)),
      afterNextFrame_(std::move(afterNextFrame)),
      extraOverrides_(std::move(extraOverrides)) {
  container_ = createContainer();
  router_ = createRouter();
  restartHook() = [this] { restartApp(); };
}

AppBootstrap::~AppBootstrap() {
  restartHook() = nullptr;
  container_->dispose();
  router_->dispose();
}

std::shared_ptr<state::Container> AppBootstrap::createContainer() const {
  std::vector<state::Override> overrides{
      state::overrideWithValue(sharedPreferencesProvider, preferences_),
      state::overrideWithValue(userSessionAnalyticsProvider, std::make_shared<AnalyticsUserSession>()),
      mustStudyGuestUpgradeOverride()};
  overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
  auto container = std::make_shared<state::Container>(std::move(overrides));
  // Behind an accepted agreement the tree will hold the data gate: what it
  // waits for starts now, while the tree is built and first drawn.
  if (privacyAgreementAcceptedIn(*container)) DataInitializationGateModel::startPreparation(*container);
  return container;
}

void AppBootstrap::restartApp() {
  // The old pair stays alive until the new tree has been built and drawn.
  std::shared_ptr<state::Container> oldContainer = container_;
  std::shared_ptr<AppRouter> oldRouter = router_;
  // The legacy session token held in memory belongs to the generation that
  // ends; the new one starts from the stored credentials only.
  AppSession::instance().clear();
  ++generation_;
  container_ = createContainer();
  router_ = createRouter();
  emit generationChanged();
  afterNextFrame_([oldContainer, oldRouter] {
    oldContainer->dispose();
    oldRouter->dispose();
  });
}

}  // namespace pellbrook
