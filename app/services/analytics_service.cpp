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

}  // namespace pellbrook
