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

// The answer, badge and search colours keep the question bank's hues: the
// tints of the boxes as they were, the edges, keys, headings and tones the
// same hue wherever they had to change to stay legible.
TEST(ThemeContrast, TheAnswerAndMarkColoursKeepTheirHues) {
  const auto sameHue = [](const QColor& a, const QColor& b) {
    const material::Hct x = material::Hct::fromArgb(a.rgb()), y = material::Hct::fromArgb(b.rgb());
    return std::abs(std::remainder(x.hue - y.hue, 360.0)) < 8.0;
  };
  const ThemeData light = createAppTheme(kDefaultThemeName);
  const ThemeData night = createAppTheme(kNightThemeName);
  struct Tint {
    const char* what;
    QColor shown, was;
  };
  const Tint tints[] = {
      {"light right box", light.optionRight.fill, QColor(0x4C, 0xAF, 0x50, 26)},
      {"light wrong box", light.optionWrong.fill, QColor(0xF4, 0x43, 0x36, 26)},
      {"night right box", night.optionRight.fill, QColor(0xFF1F3D1F)},
      {"night wrong box", night.optionWrong.fill, QColor(0xFF3D1F1F)},
      {"night picked box", night.optionPicked.fill, QColor(0x42, 0xA5, 0xF5, 51)},
      {"light plain box", light.optionPlain.fill, QColor(Qt::white)},
      {"night plain box", night.optionPlain.fill, QColor(0xFF1E1E1E)},
      {"night right panel", night.resultRight.fill, QColor(0xFF1F3D1F)},
      {"night wrong panel", night.resultWrong.fill, QColor(0xFF3D1F1F)},
  };
  for (const Tint& t : tints) EXPECT_EQ(t.shown.rgba(), t.was.rgba()) << t.what;
  struct Hue {
    const char* what;
    QColor shown, hue;
  };
  const Hue hues[] = {
      {"light right edge", light.optionRight.edge, QColor(0xFF4CAF50)},
      {"light wrong edge", light.optionWrong.edge, QColor(0xFFF44336)},
      {"night right edge", night.optionRight.edge, QColor(0xFF4A8B4A)},
      {"night wrong edge", night.optionWrong.edge, QColor(0xFF8B3A3A)},
      {"night picked edge", night.optionPicked.edge, QColor(0xFF42A5F5)},
      {"light right heading", light.resultRight.ink, QColor(0xFF4CAF50)},
      {"light wrong heading", light.resultWrong.ink, QColor(0xFFF44336)},
      {"night right heading", night.resultRight.ink, QColor(0xFF81C784)},
      {"night wrong heading", night.resultWrong.ink, QColor(0xFFEF9A9A)},
      {"light search match", light.searchHighlight, QColor(0xFFD4A017)},
      {"night search match", night.searchHighlight, QColor(0xFFB8860B)},
  };
  for (const Hue& h : hues) EXPECT_TRUE(sameHue(h.shown, h.hue)) << h.what;
  // A pick on a light theme is the accent's.
  EXPECT_EQ(light.optionPicked.edge, light.accent);
  // The mark tones, light then night: blue, orange, green, purple, red, teal (grey has no hue).
  const QRgb lightMarks[] = {0xFF2196F3, 0xFFFF9800, 0xFF4CAF50, 0xFF9C27B0, 0xFFF44336, 0xFF009688};
  const QRgb nightMarks[] = {0xFF4A6B8B, 0xFF8B6B3A, 0xFF4A8B4A, 0xFF6B4A8B, 0xFF8B3A3A, 0xFF4A8B8B};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(sameHue(light.markTones[i], QColor::fromRgba(lightMarks[i]))) << "light mark " << i;
    EXPECT_TRUE(sameHue(night.markTones[i], QColor::fromRgba(nightMarks[i]))) << "night mark " << i;
  }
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
