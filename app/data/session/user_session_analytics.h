#pragma once

#include <QString>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// What the signed-in holder reports of sign-in and sign-off.
class UserSessionAnalytics {
 public:
  virtual ~UserSessionAnalytics() = default;
  virtual QCoro::Task<> signIn(QString userId, QString provider) = 0;
  virtual QCoro::Task<> signOff() = 0;
};

// Reports to nobody.
class SilentUserSessionAnalytics final : public UserSessionAnalytics {
 public:
  QCoro::Task<> signIn(QString, QString) override { co_return; }
  QCoro::Task<> signOff() override { co_return; }
};

// Where a container's signed-in holder reports to. The analytics facade lives
// above this layer: the app's bootstrap puts its reporter here in every
// container it makes; any other container reports to nobody.
inline const state::Provider<std::shared_ptr<UserSessionAnalytics>> userSessionAnalyticsProvider(
    [](state::Ref&) -> std::shared_ptr<UserSessionAnalytics> { return std::make_shared<SilentUserSessionAnalytics>(); },
    QStringLiteral("userSessionAnalyticsProvider"));

}  // namespace pellbrook
