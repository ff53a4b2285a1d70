#pragma once

#include "data/session/user_session_analytics.h"

namespace pellbrook {

// The signed-in holder's reports, sent to the process-wide analytics facade.
// The app's bootstrap puts it in every container (`userSessionAnalyticsProvider`).
class AnalyticsUserSession final : public UserSessionAnalytics {
 public:
  QCoro::Task<> signIn(QString userId, QString provider) override;
  QCoro::Task<> signOff() override;
};

}  // namespace pellbrook
