/*
 * Forwards both session reports to the shared AnalyticsService and completes when it does, keeping
 * no state of its own.
 */
#include "services/analytics_user_session.h"

#include "services/analytics_service.h"

namespace pellbrook {

QCoro::Task<> AnalyticsUserSession::signIn(QString userId, QString provider) {
  co_await AnalyticsService::instance().signIn(userId, provider);
}

QCoro::Task<> AnalyticsUserSession::signOff() { co_await AnalyticsService::instance().signOff(); }

}  // namespace pellbrook
