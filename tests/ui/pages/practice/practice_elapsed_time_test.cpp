/*
 * Checks the practice timer's text, first through the static format with fixed times, then through
 * a live PracticeElapsedClock that reads a fake application clock.
 */
#include "ui/pages/practice/practice_elapsed_time.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/async/clock.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

TEST(PracticeElapsedClockTest, FormatsMinutesAndSeconds) {
  const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
  struct Case {
    qint64 ms;
    const char* text;
  };
  // Part seconds are cut off, a negative span reads 00:00, and minutes run on past the hour: 75 *
  // 60 + 5 seconds is 75:05.
  for (const Case& c : {Case{0, "00:00"}, Case{999, "00:00"}, Case{65'000, "01:05"}, Case{-5'000, "00:00"},
                        Case{(75 * 60 + 5) * 1000, "75:05"}, Case{125 * 60 * 1000, "125:00"}}) {
    EXPECT_EQ(PracticeElapsedClock::format(start, start.addMSecs(c.ms)), QString::fromLatin1(c.text)) << c.ms;
  }
}

TEST(PracticeElapsedClockTest, TicksEverySecondFromTheStartTime) {
  auto clock = std::make_shared<FakeClock>();
  AppClock::setForTesting(clock);
  PracticeElapsedClock elapsed;
  elapsed.setStartTime(clock->now());
  EXPECT_EQ(elapsed.text(), QStringLiteral("00:00"));
  clock->advanceSeconds(65);
  EXPECT_TRUE(test::waitUntil([&] { return elapsed.text() == QStringLiteral("01:05"); }, std::chrono::seconds(3)));
  // A new start time shows at once; one in the future reads 00:00.
  elapsed.setStartTime(clock->now().addSecs(30));
  EXPECT_EQ(elapsed.text(), QStringLiteral("00:00"));
  // The clock override is global, so it is taken back before the next test.
  AppClock::setForTesting(nullptr);
}

}  // namespace
}  // namespace pellbrook
