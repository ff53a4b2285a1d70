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
  constexpr int kShanghaiOffsetSeconds = 8 * 3600;
  return moment.toUTC().addSecs(kShanghaiOffsetSeconds).date().toString(QStringLiteral("yyyy-MM-dd"));
}

void AppClock::setForTesting(std::shared_ptr<Clock> clock) {
  current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}
}  // namespace pellbrook
