#include "ui/theme/theme_contrast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/theme/contrast.h"
#include "ui/theme/material_color.h"

namespace pellbrook {
namespace {

TEST(Contrast, RatiosMatchTheWcagReferenceValues) {
  struct Case {
    QRgb foreground, background;
    double ratio;
  };
  const Case cases[] = {
      {0xFF000000, 0xFFFFFFFF, 21.0},  // the widest there is
      {0xFFFFFFFF, 0xFF000000, 21.0},  // order does not matter
      {0xFF777777, 0xFFFFFFFF, 4.48},  // the classic grey that just misses 4.5
      {0xFF767676, 0xFFFFFFFF, 4.54},  // ... and the one that just reaches it
      {0xFF3499FD, 0xFFFFFFFF, 2.95},
      {0xFF336699, 0xFF336699, 1.0},
      {0x80000000, 0xFFFFFFFF, 4.00},  // half-transparent black reads as mid grey on white
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(contrastRatio(QColor::fromRgba(c.foreground), QColor::fromRgba(c.background)), c.ratio, 0.01)
        << std::hex << c.foreground << " on " << c.background;
  }
}

TEST(Contrast, FittingKeepsALegibleColourAndMovesAnIllegibleOneWithinItsHue) {
  const QColor white(Qt::white), black(Qt::black);
  EXPECT_EQ(fitContrast(QColor(0xFF673AB7), {white}, 4.5), QColor(0xFF673AB7)) << "already legible: unchanged";

  struct Case {
    QRgb color, background;
    double minimum;
  };
  const Case cases[] = {
      {0xFF3499FD, 0xFFF8F8F8, 4.5},  // the default blue as text on the light page: darker
      {0xFFFFEB3B, 0xFFFFFFFF, 3.0},  // yellow on white
      {0xFF000000, 0xFF000000, 3.0},  // black on black: lighter
      {0xFFE65100, 0xFFFFE0B2, 4.5},
  };
  for (const Case& c : cases) {
    const QColor color = QColor::fromRgba(c.color), background = QColor::fromRgba(c.background);
    ASSERT_LT(contrastRatio(color, background), c.minimum);
    const QColor fitted = fitContrast(color, {background}, c.minimum);
    EXPECT_GE(contrastRatio(fitted, background), c.minimum) << std::hex << c.color;
    // Just enough: a step less would not reach it.
    EXPECT_LT(contrastRatio(fitted, background), c.minimum + 0.5) << std::hex << c.color;
    const material::Hct before = material::Hct::fromArgb(c.color), after = material::Hct::fromArgb(fitted.rgb());
    if (before.chroma > 20 && after.chroma > 20) {
      EXPECT_LT(std::abs(std::remainder(after.hue - before.hue, 360.0)), 8.0) << std::hex << c.color;
    }
  }

  const FilledColors filled = fitFill(QColor(0xFF3499FD), {QColor(0xFFF8F8F8)}, 4.5, {white}, 4.5);
  EXPECT_GE(contrastRatio(white, filled.fill), 4.5);
  EXPECT_GE(contrastRatio(filled.fill, QColor(0xFFF8F8F8)), 4.5);
  EXPECT_EQ(filled.on, white);
  const FilledColors onBlack = fitFill(QColor(0xFF3499FD), {black}, 4.5, {white, QColor(0xFF172033)}, 4.5);
  EXPECT_EQ(onBlack.fill, QColor(0xFF3499FD)) << "visible on black as it is";
  EXPECT_EQ(onBlack.on, QColor(0xFF172033)) << "white is too faint on it; the dark text is not";
}

// Every pair of every theme reaches what WCAG 2.1 asks of it.
TEST(ThemeContrast, EveryPairOfEveryThemeMeetsItsMinimum) {
  for (const QString& name : themeNames()) {
    const QList<ContrastPair> pairs = themeContrastPairs(createAppTheme(name));
    ASSERT_GT(pairs.size(), 40);
    for (const ContrastPair& p : pairs) {
      EXPECT_GE(contrastRatio(p.foreground, p.background), p.minimum)
          << name.toStdString() << ": " << p.what.toStdString() << " (" << p.foreground.name(QColor::HexArgb).toStdString()
          << " on " << p.background.name(QColor::HexArgb).toStdString() << ")";
    }
  }
  for (const ContrastPair& p : fixedContrastPairs()) {
    EXPECT_GE(contrastRatio(p.foreground, p.background), p.minimum)
        << p.what.toStdString() << " (" << p.foreground.name(QColor::HexArgb).toStdString() << " on "
        << p.background.name(QColor::HexArgb).toStdString() << ")";
  }
}

// The table's colours stay wherever they are legible; the night theme's black
// primary, invisible on its black page, gives way to a visible tone.
TEST(ThemeContrast, TheTablesColoursStayWhereverTheyAreLegible) {
  for (const auto& [name, seed] : themeSeedColors()) {
    const ThemeData t = createAppTheme(name);
    const std::string n = name.toStdString();
    EXPECT_EQ(t.scheme.primary, seed) << n;
    if (contrastRatio(t.appBarForeground, seed) >= kLargeTextContrast) {
      EXPECT_EQ(t.appBarBackground, seed) << n;
    } else {
      // Only a shade darker: the same hue, a few steps of lightness.
      const material::Hct a = material::Hct::fromArgb(seed.rgb()), b = material::Hct::fromArgb(t.appBarBackground.rgb());
      EXPECT_LT(std::abs(a.tone - b.tone), 4.0) << n;
      EXPECT_LT(std::abs(std::remainder(a.hue - b.hue, 360.0)), 5.0) << n;
    }
    const bool seedLegible = contrastRatio(seed, t.pageBackground) >= kTextContrast &&
                             contrastRatio(seed, t.cardColor) >= kTextContrast &&
                             contrastRatio(Qt::white, seed) >= kTextContrast;
    if (!t.dark()) {
      if (seedLegible) {
        EXPECT_EQ(t.accent, seed) << n;
      }
      EXPECT_EQ(t.onAccent, QColor(Qt::white)) << n << ": raised buttons keep white labels";
    }
  }
  const ThemeData night = createAppTheme(QStringLiteral("夜间"));
  EXPECT_EQ(night.appBarBackground, QColor(Qt::black)) << "the night bars stay black with white text";
  EXPECT_GE(contrastRatio(night.accent, QColor(Qt::black)), kTextContrast);
  EXPECT_GE(contrastRatio(night.accent, night.cardColor), kTextContrast);
  EXPECT_EQ(night.buttonBackground, night.accent);
  EXPECT_EQ(night.snackBarBackground, night.accent);
}

TEST(ThemeContrast, FailureAndInformationSnackBarsLookDifferent) {
  for (const QString& name : themeNames()) {
    const ThemeData t = createAppTheme(name);
    const material::Hct info = material::Hct::fromArgb(t.snackBarBackground.rgb());
    const material::Hct failure = material::Hct::fromArgb(t.failureSnackBackground.rgb());
    // Either another hue or a clearly other lightness (the red theme's bar is red too).
    const bool otherHue = std::abs(std::remainder(info.hue - failure.hue, 360.0)) > 30.0 && info.chroma > 10;
    const bool otherTone = std::abs(info.tone - failure.tone) > 15.0;
    EXPECT_TRUE(otherHue || otherTone) << name.toStdString();
  }
}

}  // namespace
}  // namespace pellbrook
