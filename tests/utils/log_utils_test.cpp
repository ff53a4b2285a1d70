#include "utils/log_utils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using pellbrook::LogUtils;

TEST(LogUtils, PrefixesTheLocalTimeWithMilliseconds) {
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] 已启动"));
  LogUtils::setSinkForTesting(nullptr);
  ASSERT_EQ(lines.size(), 1);
  static const QRegularExpression shape(QStringLiteral("^\\[\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] 🪙 \\[DailyPunchTracker\\] 已启动$"));
  EXPECT_TRUE(shape.match(lines.first()).hasMatch()) << lines.first().toStdString();
}
