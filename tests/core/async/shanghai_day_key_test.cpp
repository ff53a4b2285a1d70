/*
 * Runs a table of moments written in several zones through shanghaiDayKey and compares each with
 * the yyyy-MM-dd date that the moment has at UTC+8.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/async/clock.h"

namespace pellbrook {
namespace {

struct DayKeyCase {
  const char* name;
  QDateTime moment;
  const char* expected;
};

// The day turns at 16:00 UTC, whatever zone the moment was written in.
TEST(ShanghaiDayKeyTest, CountsTheDayAtUtcPlusEight) {
  const QDate day(2026, 12, 15);
  // 20:00 in New York on December 15 is 01:00 UTC on the 16th, so 09:00 at plus eight; 23:00 at
  // the fixed offset is 04:00 UTC, noon on the 16th. Both keys therefore name the next day.
  const std::vector<DayKeyCase> cases = {
      {"just before Shanghai midnight", QDateTime(day, QTime(15, 59, 59), Qt::UTC), "2026-12-15"},
      {"Shanghai midnight", QDateTime(day, QTime(16, 0), Qt::UTC), "2026-12-16"},
      {"early UTC morning is already late in Shanghai", QDateTime(day, QTime(0, 30), Qt::UTC), "2026-12-15"},
      {"a New York evening is the next Shanghai morning",
       QDateTime(day, QTime(20, 0), QTimeZone(QByteArrayLiteral("America/New_York"))), "2026-12-16"},
      {"a fixed offset west of UTC", QDateTime(day, QTime(23, 0), QTimeZone(-5 * 3600)), "2026-12-16"},
      {"Shanghai's own noon", QDateTime(day, QTime(12, 0), QTimeZone(8 * 3600)), "2026-12-15"},
      {"year end", QDateTime(QDate(2026, 12, 31), QTime(16, 0), Qt::UTC), "2027-01-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shanghaiDayKey(c.moment), QString::fromLatin1(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace pellbrook
