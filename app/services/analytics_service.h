#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The usage-statistics facade. The desktop build switches it off at its first
// initialisation, so nothing is ever sent from here.
class AnalyticsService {
 public:
  static AnalyticsService& instance();

  QCoro::Task<> initialize();
  // The signed-in profile. A blank user id does nothing at all; otherwise the
  // facade initialises and, being off, stops there. `provider` is not passed on.
  QCoro::Task<> signIn(QString userId, QString provider);
  QCoro::Task<> signOff();
  bool initialized() const { return initialized_; }
  bool enabled() const { return enabled_; }

  void resetForTesting() { initialized_ = enabled_ = false; }

 private:
  AnalyticsService() = default;
  bool initialized_ = false;
  bool enabled_ = false;
};

}  // namespace pellbrook
