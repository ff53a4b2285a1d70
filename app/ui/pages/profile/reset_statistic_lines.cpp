/*
 * Turns the counted reset statistics into the dialog's text lines, one per entry and in the
 * entries' order.
 */
#include "ui/pages/profile/reset_statistic_lines.h"

namespace pellbrook {

QString resetStatisticLine(const ResetCount& entry) {
  // Label and count go in through one arg() call, so a label that contains "%2" is not filled in a
  // second time.
  return QStringLiteral("• %1: %2").arg(entry.label, entry.count ? QStringLiteral("%1 条").arg(*entry.count)
                                                                  : QStringLiteral("未知"));
}

QStringList resetStatisticLines(const ResetStatistics& statistics) {
  QStringList lines;
  for (const auto& entry : statistics) lines << resetStatisticLine(entry);
  return lines;
}

}  // namespace pellbrook
