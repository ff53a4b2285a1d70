/*
 * Holds the replaceable process clock in one shared pointer and derives Shanghai dates by shifting
 * UTC.
 */
#include "core/async/clock.h"

namespace pellbrook {
namespace {
std::shared_ptr<Clock>& current() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

const Clock& AppClock::get() { return *current(); }

QString shanghaiDayKey(const QDateTime& moment) {
  // 16:30 UTC on 1 May plus 28800 seconds is 00:30 on 2 May, so the key ends in "05-02".
  return moment.toUTC().addSecs(kShanghaiUtcOffsetSeconds).date().toString(QStringLiteral("yyyy-MM-dd"));
}

void AppClock::setForTesting(std::shared_ptr<Clock> clock) {
  current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}
}  // namespace pellbrook
