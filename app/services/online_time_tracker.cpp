#include "services/online_time_tracker.h"

#include "data/providers/preferences_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {

const state::Provider<std::shared_ptr<OnlineTimeTracker>> onlineTimeTrackerProvider(
    [](state::Ref& ref) {
      auto service = std::make_shared<OnlineTimeTracker>(ref.watch(sharedPreferencesProvider));
      ref.onDispose([service] { service->stop(); });
      return service;
    },
    QStringLiteral("onlineTimeTrackerProvider"));

OnlineTimeTracker::OnlineTimeTracker(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {}

void OnlineTimeTracker::start() {
  if (started_) return;
  started_ = true;
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已启动"));
}

void OnlineTimeTracker::stop() {
  if (!started_) return;
  started_ = false;
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已停止"));
}

}  // namespace pellbrook
