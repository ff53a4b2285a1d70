/*
 * Provides a service whose start and stop flip a flag and log the change. The provider creates it
 * with the preferences store and stops it when the provider is disposed.
 */
#include "services/daily_punch_tracker_service.h"

#include "data/providers/preferences_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {

const state::Provider<std::shared_ptr<DailyPunchTrackerService>> dailyPunchTrackerServiceProvider(
    [](state::Ref& ref) {
      auto service = std::make_shared<DailyPunchTrackerService>(ref.watch(sharedPreferencesProvider));
      // The callback shares ownership, so the service still exists when it has to be stopped.
      ref.onDispose([service] { service->stop(); });
      return service;
    },
    QStringLiteral("dailyPunchTrackerServiceProvider"));

DailyPunchTrackerService::DailyPunchTrackerService(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {}

void DailyPunchTrackerService::start() {
  // A repeated start does nothing, so a log line marks a real change of state; stop() works the
  // same way.
  if (started_) return;
  started_ = true;
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已启动"));
}

void DailyPunchTrackerService::stop() {
  if (!started_) return;
  started_ = false;
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已停止"));
}

}  // namespace pellbrook
