/*
 * Captures log lines through a replaceable sink to check the time prefix, then brackets the
 * printed time between two clock readings.
 */
#include "utils/log_utils.h"

#include <QRegularExpression>
#include <QTime>

#include <gtest/gtest.h>

using pellbrook::LogUtils;

TEST(LogUtils, PrefixesTheLocalTimeWithMilliseconds) {
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已启动"));
  // The sink holds a reference to the local list, so it is removed before the assertion below,
  // which can leave the test early.
  LogUtils::setSinkForTesting(nullptr);
  ASSERT_EQ(lines.size(), 1);
  static const QRegularExpression shape(QStringLiteral("^\\[\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] 🪙 \\[DailyPunchTracker\\] 已启动$"));
  EXPECT_TRUE(shape.match(lines.first()).hasMatch()) << lines.first().toStdString();
}

// The prefix is the local time of day, read between two clock readings.
TEST(LogUtils, TimestampIsTheLocalTimeOfDay) {
  for (int i = 0; i < 3; ++i) {
    const QTime before = QTime::currentTime();
    const QTime stamped = QTime::fromString(LogUtils::timestamp(), QStringLiteral("HH:mm:ss.zzz"));
    const QTime after = QTime::currentTime();
    ASSERT_TRUE(stamped.isValid());
    if (after < before) continue;  // midnight passed in between
    EXPECT_LE(before, stamped);
    // Both bounds are inclusive because all three readings may fall in the same millisecond.
    EXPECT_LE(stamped, after);
  }
}
