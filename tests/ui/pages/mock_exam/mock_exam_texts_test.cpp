/*
 * Checks the pure text and number helpers of the mock exam pages, each against a table of inputs
 * and expected results. The tests share no state and can run in any order. Labels holding Chinese
 * text are kept as UTF-8 literals and converted to QString before the comparison, and most loops
 * stream the input so a failure names its row.
 */
#include "ui/pages/mock_exam/mock_exam_texts.h"

#include <gtest/gtest.h>

#include <QSet>

namespace pellbrook {
namespace {

TEST(MockExamTextsTest, TheClockShowsHoursMinutesAndSecondsOfTwoDigitsAtLeast) {
  // 3909 is 1 × 3600 + 5 × 60 + 9, so 01:05:09. Hours are not wrapped into days: 360000 seconds
  // give three digits.
  const std::pair<qint64, const char*> cases[] = {
      {0, "00:00:00"}, {59, "00:00:59"}, {3909, "01:05:09"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(elapsedClockText(seconds), QString::fromUtf8(text)) << seconds;
  }
}

TEST(MockExamTextsTest, TheProgressRoundsHalvesUp) {
  // 1/8 is 12.5 percent and becomes 13, 0.005 is 0.5 and becomes 1, while 0.004 is 0.4 and drops
  // to 0.
  const std::pair<double, int> cases[] = {{0.0, 0}, {1.0 / 8, 13}, {0.005, 1}, {0.004, 0}, {2.0 / 3, 67}, {1.0, 100}};
  for (const auto& [fraction, percent] : cases) {
    EXPECT_EQ(wholePercent(fraction), percent) << fraction;
  }
}

TEST(MockExamTextsTest, TheBadgeNamesTheQuestionType) {
  // Numbers outside 0 to 2, negative ones included, fall back to the general label.
  const std::pair<qint64, const char*> cases[] = {{0, "选择题"}, {1, "案例题"}, {2, "论文题"}, {3, "题目"}, {-1, "题目"}};
  for (const auto& [type, label] : cases) {
    EXPECT_EQ(mockExamTypeLabel(type), QString::fromUtf8(label)) << type;
  }
}

TEST(MockExamTextsTest, TheStripCentresTheQuestionWithinItsScrollRange) {
  struct Case {
    int index;
    double windowWidth;
    double maxScroll;
    double target;
  };
  // In the last row the maximum of -10 lies below the minimum of 0, and 0 must win.
  const Case cases[] = {
      {0, 900, 2000, 0},        // before the start: clamped
      {30, 900, 2000, 770},     // 30 × 40 − 450 + 20
      {70, 900, 2000, 2000},    // past the end: clamped
      {5, 1920, -10, 0},        // a strip that does not scroll
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(stripScrollTarget(c.index, c.windowWidth, c.maxScroll), c.target) << c.index;
  }
}

TEST(MockExamTextsTest, TheRingTakesTheColourOfItsBand) {
  // Each bound belongs to the higher band: 80 is Excellent, 79.9 is Good.
  const std::pair<double, AccuracyBand> cases[] = {
      {100, AccuracyBand::Excellent}, {80, AccuracyBand::Excellent}, {79.9, AccuracyBand::Good},
      {60, AccuracyBand::Good},       {59.9, AccuracyBand::Fair},     {40, AccuracyBand::Fair},
      {39.9, AccuracyBand::Poor},     {0, AccuracyBand::Poor},
  };
  for (const auto& [accuracy, band] : cases) {
    EXPECT_EQ(accuracyBand(accuracy), band) << accuracy;
  }
  // A set drops equal colours, so four entries prove that no two bands share one.
  QSet<QRgb> colours;
  for (AccuracyBand band : {AccuracyBand::Excellent, AccuracyBand::Good, AccuracyBand::Fair, AccuracyBand::Poor}) {
    colours.insert(accuracyBandColor(band, createAppTheme(kDefaultThemeName)).rgba());
  }
  EXPECT_EQ(colours.size(), 4) << "each band its own colour";
}

TEST(MockExamTextsTest, TheShareTextGivesTheRightAnswersAndTheAccuracyToOneDecimal) {
  EXPECT_EQ(mockExamShareText({.total = 75, .correct = 45, .wrong = 30, .accuracy = 60.0}), QStringLiteral("我在模拟考试中得了45分，正确率60.0%，快来挑战我吧！"));
  EXPECT_EQ(mockExamShareText({.total = 3, .correct = 1, .wrong = 2, .accuracy = 100.0 / 3}), QStringLiteral("我在模拟考试中得了1分，正确率33.3%，快来挑战我吧！"));
  EXPECT_EQ(mockExamShareText({}), QStringLiteral("我在模拟考试中得了0分，正确率0.0%，快来挑战我吧！"));
}

TEST(MockExamTextsTest, AnOptionIsSpokenAsItsKeyAndItsTextOnOneLine) {
  // The key is trimmed, and the comma goes when the HTML leaves no text, as with a lone image.
  const struct {
    const char* key;
    const char* html;
    const char* spoken;
  } cases[] = {
      {"A", "甲", "选项A，甲"},
      {"B", "<p>二进制&amp;<b>补码</b></p>", "选项B，二进制&补码"},
      {"C", "<p>第一行</p><p>第二行</p>", "选项C，第一行 第二行"},
      {" D ", "", "选项D"},
      {"E", "<img src=\"x.png\">", "选项E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(mockExamOptionSpokenName(QString::fromUtf8(c.key), QString::fromUtf8(c.html)), QString::fromUtf8(c.spoken));
  }
}

}  // namespace
}  // namespace pellbrook
