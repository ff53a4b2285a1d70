#include "app_bootstrap/app_bootstrap.h"

#include "app_restart/restart_app.h"
#include "data/providers/preferences_provider.h"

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
  std::vector<state::Override> overrides{state::overrideWithValue(sharedPreferencesProvider, preferences_)};
  overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
  return std::make_shared<state::Container>(std::move(overrides));
}

void AppBootstrap::restartApp() {
  // The old pair stays alive until the new tree has been built and drawn.
  std::shared_ptr<state::Container> oldContainer = container_;
  std::shared_ptr<AppRouter> oldRouter = router_;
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
