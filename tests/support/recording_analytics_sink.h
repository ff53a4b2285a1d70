/*
 * Records analytics calls in memory and swaps the global analytics service and app clock for test
 * doubles. A test creates an AnalyticsScope, runs code that logs through AnalyticsService, then
 * reads the calls from the scope's sink.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

#include "core/async/clock.h"
#include "services/analytics_service.h"

namespace pellbrook {
// Declared in pellbrook, not in the test namespace, because GoogleTest looks it up in the
// namespace of AnalyticsParams.
inline void PrintTo(const AnalyticsParams& params, std::ostream* os) {
  *os << '{';
  for (const auto& [key, value] : params.entries()) {
    *os << key.toStdString() << ": " << value.typeName() << '(' << value.toString().toStdString() << ") ";
  }
  *os << '}';
}
}  // namespace pellbrook

namespace pellbrook::test {

// Stands in for the outside usage-statistics service and keeps every call.
class RecordingAnalyticsSink : public AnalyticsSink {
 public:
  struct Event {
    QString name;
    AnalyticsParams params;
  };

  // The body never suspends and a QCoro task starts at once, so the event is stored by the time
  // the call returns, awaited or not.
  QCoro::Task<> logEvent(QString name, AnalyticsParams params) override {
    events.push_back({std::move(name), std::move(params)});
    co_return;
  }
  QCoro::Task<> profileSignIn(QString userId) override {
    signIns << userId;
    co_return;
  }
  QCoro::Task<> profileSignOff() override {
    ++signOffs;
    co_return;
  }

  bool empty() const { return events.empty() && signIns.isEmpty() && signOffs == 0; }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& e : events) names << e.name;
    return names;
  }

  std::vector<Event> events;
  QStringList signIns;
  int signOffs = 0;
};

// Gives the analytics facade a recording sink and the app a fake clock for one
// test; both are put back afterwards.
class AnalyticsScope {
 public:
  // The sink and clock are initialised with the members, before this body hands them out.
  explicit AnalyticsScope(bool collect) {
    AnalyticsService::instance().resetForTesting(sink, collect);
    AppClock::setForTesting(clock);
  }
  ~AnalyticsScope() {
    AnalyticsService::instance().resetForTesting();
    AppClock::setForTesting(nullptr);
  }
  // A copy's destructor would put the globals back while the first scope is still in use.
  AnalyticsScope(const AnalyticsScope&) = delete;
  AnalyticsScope& operator=(const AnalyticsScope&) = delete;

  std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

}  // namespace pellbrook::test
