#pragma once

#include <QColor>
#include <QString>

#include "data/areas/mock_exam/mock_exam_records.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

// "01:05:09": whole hours, minutes and seconds, two digits at least.
QString elapsedClockText(qint64 seconds);
// A fraction as a whole per cent, halves rounded up (1 of 8 is 13).
int wholePercent(double fraction);
// The badge of a question card: 0 "选择题", 1 "案例题", 2 "论文题", else "题目".
QString mockExamTypeLabel(qint64 type);

// What a screen reader says for an option: "选项B，乙" (its key and its
// content as plain text); "选项B" for one without content.
QString mockExamOptionSpokenName(const QString& key, const QString& contentHtml);

// The question strip's squares are this wide.
inline constexpr double kStripSquarePitch = 40.0;
// Where the strip scrolls to put `index` in the middle of a window `windowWidth`
// wide, within 0 and `maxScroll`.
double stripScrollTarget(int index, double windowWidth, double maxScroll);

// The bands of accuracy a result is drawn in.
enum class AccuracyBand { Excellent, Good, Fair, Poor };
AccuracyBand accuracyBand(double accuracy);  // ≥ 80, ≥ 60, ≥ 40, below
QColor accuracyBandColor(AccuracyBand band, const ThemeData& theme);

// "我在模拟考试中得了45分，正确率60.0%，快来挑战我吧！": the score is the right answers.
QString mockExamShareText(const MockExamStatistics& statistics);

}  // namespace pellbrook
