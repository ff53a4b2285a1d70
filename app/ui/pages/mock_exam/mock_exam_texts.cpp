/*
 * Small pure functions for the mock exam pages: clock, label, percentage and share texts, the
 * scroll position of the question strip, and the accuracy bands with their colours. They keep no
 * state.
 */
#include "ui/pages/mock_exam/mock_exam_texts.h"

#include <algorithm>
#include <cmath>

#include "data/areas/must_study/must_study_card_text.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

QString elapsedClockText(qint64 seconds) {
  // A negative time reads 00:00:00. 3909 s gives 1 hour, 65 % 60 = 5 minutes and 9 seconds; hours
  // are not wrapped, so 360000 s reads 100:00:00.
  const qint64 s = std::max<qint64>(0, seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString mockExamOptionSpokenName(const QString& key, const QString& contentHtml) {
  // One line: a reader pauses at a line break as at the end of the name.
  const QString text = mustStudyHtmlToText(contentHtml).simplified();
  const QString name = QStringLiteral("选项") + key.trimmed();
  return text.isEmpty() ? name : name + QStringLiteral("，") + text;
}

int wholePercent(double fraction) { return static_cast<int>(std::floor(fraction * 100.0 + 0.5)); }

QString mockExamTypeLabel(qint64 type) {
  switch (type) {
    case 0: return QStringLiteral("选择题");
    case 1: return QStringLiteral("案例题");
    case 2: return QStringLiteral("论文题");
    default: return QStringLiteral("题目");
  }
}

double stripScrollTarget(int index, double windowWidth, double maxScroll) {
  // The left edge of the square, less half the window, plus half a square: index 10 in a window of
  // 320 gives 400 - 160 + 20 = 260.
  const double target = index * kStripSquarePitch - windowWidth / 2.0 + kStripSquarePitch / 2.0;
  // A negative maxScroll is raised to 0 because std::clamp needs its upper bound not below the
  // lower one.
  return std::clamp(target, 0.0, std::max(0.0, maxScroll));
}

AccuracyBand accuracyBand(double accuracy) {
  // Checked from the top down, so each bound belongs to the higher band: 80.0 is Excellent, 79.9
  // is Good.
  if (accuracy >= 80.0) return AccuracyBand::Excellent;
  if (accuracy >= 60.0) return AccuracyBand::Good;
  if (accuracy >= 40.0) return AccuracyBand::Fair;
  return AccuracyBand::Poor;
}

QColor accuracyBandColor(AccuracyBand band, const ThemeData& theme) {
  switch (band) {
    case AccuracyBand::Excellent: return theme.examBandExcellent;
    case AccuracyBand::Good: return theme.examBandGood;
    case AccuracyBand::Fair: return theme.examBandFair;
    case AccuracyBand::Poor: break;
  }
  // Poor shares this return with values outside the enum.
  return theme.examBandPoor;
}

QString mockExamShareText(const MockExamStatistics& statistics) {
  return QStringLiteral("我在模拟考试中得了%1分，正确率%2%，快来挑战我吧！")
      .arg(statistics.correct)
      .arg(statistics.accuracy, 0, 'f', 1);
}

}  // namespace pellbrook
