/*
 * Serves one process-wide instance, created at the first instance() call. signOff(), and signIn()
 * with a real user id, first run initialize(), which leaves reporting off, so both end at the
 * enabled_ check.
 */
#include "services/analytics_service.h"

namespace pellbrook {

AnalyticsService& AnalyticsService::instance() {
  static AnalyticsService service;
  return service;
}

QCoro::Task<> AnalyticsService::initialize() {
  if (initialized_) co_return;
  initialized_ = true;
  enabled_ = false;  // desktop: statistics off
}

QCoro::Task<> AnalyticsService::signIn(QString userId, QString provider) {
  Q_UNUSED(provider);
  if (userId.trimmed().isEmpty()) co_return;
  co_await initialize();
  if (!enabled_) co_return;
}

QCoro::Task<> AnalyticsService::signOff() {
  co_await initialize();
  if (!enabled_) co_return;
}

}  // namespace pellbrook
