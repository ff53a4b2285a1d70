#include "ui/theme/app_theme.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "ui/theme/contrast.h"
#include "ui/theme/material_color.h"

namespace pellbrook {
namespace {

TEST(AppTheme, TableHoldsTheTwentyOneSeedsInOrder) {
  const QStringList expected = {
      "Default", "夜间", "Red", "Pink", "Purple", "DeepPurple", "Indigo", "Blue", "LightBlue", "Cyan", "Teal",
      "Green", "LightGreen", "Lime", "Yellow", "Amber", "Orange", "DeepOrange", "Brown", "Grey", "BlueGrey"};
  EXPECT_EQ(themeNames(), expected);
}

// What users read: a Chinese name for every theme (the stored names stay).
TEST(AppTheme, EveryThemeHasAChineseName) {
  QStringList shown;
  for (const QString& name : themeNames()) {
    const QString display = themeDisplayName(name);
    EXPECT_FALSE(display.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << name.toStdString();
    EXPECT_FALSE(shown.contains(display)) << "two themes called " << display.toStdString();
    shown << display;
  }
  EXPECT_EQ(themeDisplayName(QStringLiteral("Default")), "默认");
  EXPECT_EQ(themeDisplayName(QStringLiteral("DeepPurple")), "深紫");
  EXPECT_EQ(themeDisplayName(QStringLiteral("夜间")), "夜间");
}

// Drawn parts that lie on the page keep to its lightness: the night theme
// has no white disc under the exam's accuracy ring.
TEST(AppTheme, TheExamRingDiscIsAStepOffThePageInEveryTheme) {
  for (const QString& name : themeNames()) {
    const ThemeData theme = createAppTheme(name);
    EXPECT_LT(contrastRatio(theme.examRingDisc, theme.pageBackground), 1.6) << name.toStdString();
    EXPECT_GE(contrastRatio(theme.examRingTrack, theme.examRingDisc), 1.1) << "the track shows: " << name.toStdString();
  }
}

TEST(AppTheme, ChromeForegroundFollowsTheLuminanceRuleForEverySeed) {
  const QColor white(Qt::white), dark(0xFF172033);
  const std::map<QString, QColor> expected = {
      {"Default", white}, {"夜间", white},      {"Red", white},        {"Pink", white},    {"Purple", white},
      {"DeepPurple", white}, {"Indigo", white}, {"Blue", white},       {"LightBlue", white}, {"Cyan", dark},
      {"Teal", white},    {"Green", white},     {"LightGreen", dark},  {"Lime", dark},     {"Yellow", dark},
      {"Amber", dark},    {"Orange", dark},     {"DeepOrange", white}, {"Brown", white},   {"Grey", dark},
      {"BlueGrey", white}};
  ASSERT_EQ(expected.size(), themeSeedColors().size());
  for (const auto& [name, seed] : themeSeedColors()) {
    EXPECT_EQ(appChromeForegroundFor(seed), expected.at(name)) << name.toStdString();
    const ThemeData theme = createAppTheme(name);
    // The bar is the seed (a shade darker where the table's text would be
    // too faint on it: see theme_contrast_test).
    EXPECT_EQ(appChromeForegroundFor(theme.appBarBackground), expected.at(name)) << name.toStdString();
    EXPECT_EQ(theme.appBarForeground, expected.at(name)) << name.toStdString();
    EXPECT_EQ(theme.scheme.primary, seed) << name.toStdString();
  }
  // Around the threshold: pure white and black, and mid greys on either side.
  EXPECT_EQ(appChromeForegroundFor(QColor(Qt::white)), dark);
  EXPECT_EQ(appChromeForegroundFor(QColor(Qt::black)), white);
  EXPECT_EQ(appChromeForegroundFor(QColor(0x9D, 0x9D, 0x9D)), white);
  EXPECT_EQ(appChromeForegroundFor(QColor(0x9E, 0x9E, 0x9E)), dark);
}

TEST(AppTheme, ComponentRulesForLightAndNightThemes) {
  const ThemeData night = createAppTheme(QStringLiteral("夜间"));
  EXPECT_TRUE(night.dark());
  EXPECT_EQ(night.cardColor, QColor(0xFF1E1E1E));
  EXPECT_EQ(night.pageBackground, QColor(Qt::black));
  EXPECT_LT(material::lstarFromArgb(night.scheme.surface.rgb()), 20.0);
  EXPECT_GT(material::lstarFromArgb(night.scheme.onSurface.rgb()), 80.0);

  for (const QString& name : themeNames()) {
    if (name == QStringLiteral("夜间")) continue;
    const ThemeData theme = createAppTheme(name);
    EXPECT_FALSE(theme.dark()) << name.toStdString();
    EXPECT_EQ(theme.cardColor, QColor(Qt::white)) << name.toStdString();
    EXPECT_EQ(theme.pageBackground, QColor(0xFFF8F8F8)) << name.toStdString();
    // Raised buttons and snack bars: the seed, or where white is too faint on
    // it the nearest tone that carries white (see theme_contrast_test).
    EXPECT_EQ(theme.buttonBackground, theme.accent);
    EXPECT_EQ(theme.buttonForeground, QColor(Qt::white));
    EXPECT_EQ(theme.snackBarBackground, theme.accent);
    EXPECT_EQ(theme.snackBarForeground, QColor(Qt::white));
    EXPECT_EQ(theme.cornerRadius, 8);
  }
}

TEST(AppTheme, LightBlueEqualsDefaultAndUnknownNamesGiveDefault) {
  const ThemeData def = createAppTheme(QStringLiteral("Default"));
  const ThemeData lightBlue = createAppTheme(QStringLiteral("LightBlue"));
  const ThemeData unknown = createAppTheme(QStringLiteral("Unknown"));
  for (const ThemeData* other : {&lightBlue, &unknown}) {
    EXPECT_EQ(other->seed, def.seed);
    EXPECT_EQ(other->scheme.primaryContainer, def.scheme.primaryContainer);
    EXPECT_EQ(other->scheme.surfaceContainer, def.scheme.surfaceContainer);
    EXPECT_FALSE(other->dark());
  }
  EXPECT_EQ(unknown.name, QStringLiteral("Default"));
  EXPECT_FALSE(isThemeName(QStringLiteral("Unknown")));
}

TEST(AppTheme, SeedOfATableNameIsItsOwnAndOfAnyOtherDefaults) {
  for (const auto& [name, seed] : themeSeedColors()) {
    EXPECT_EQ(themeSeedOf(name), seed) << name.toStdString();
    EXPECT_EQ(createAppTheme(name).seed, seed) << name.toStdString();
  }
  EXPECT_EQ(themeSeedOf(QStringLiteral("Unknown")), themeSeedOf(kDefaultThemeName));
  EXPECT_EQ(themeSeedOf(QString()), themeSeedOf(kDefaultThemeName));
}

// Themes are worked out once and shared: threads asking for the same themes
// at once (the start-up's worker and the UI thread) all get the same colours.
TEST(AppTheme, ThreadsAskingAtOnceGetTheSameThemes) {
  const QStringList names = {QStringLiteral("Amber"), QStringLiteral("Teal"), kNightThemeName,
                             QStringLiteral("no such theme")};
  constexpr int kThreads = 6;
  std::vector<std::vector<ThemeData>> seen(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&names, &mine = seen[t]] {
        for (const QString& name : names) mine.push_back(createAppTheme(name));
      });
    }
  }
  for (int i = 0; i < names.size(); ++i) {
    const ThemeData& first = seen[0][i];
    const ThemeData fresh = workOutAppTheme(names[i]);
    EXPECT_EQ(first.name, fresh.name);
    EXPECT_EQ(first.accent, fresh.accent);
    EXPECT_EQ(first.markTones, fresh.markTones);
    for (int t = 1; t < kThreads; ++t) {
      const ThemeData& other = seen[t][i];
      EXPECT_EQ(other.name, first.name);
      EXPECT_EQ(other.accent, first.accent);
      EXPECT_EQ(other.scheme.surfaceContainer, first.scheme.surfaceContainer);
      EXPECT_EQ(other.markTones, first.markTones);
      EXPECT_EQ(other.optionPicked, first.optionPicked);
    }
  }
}

// List rows ask for the same pairs again and again and get kept answers: they
// are the ones worked out afresh, also after more pairs were asked than are kept.
TEST(AppTheme, LegibleOnAnswersAsFittingDoesAskedOnceOrOften) {
  const AppTheme& theme = AppTheme::instance();
  const QList<QColor> grounds = {QColor(Qt::white), QColor(0xFF1E1E1E), QColor(0xFFF8F8F8)};
  std::vector<QColor> colors;
  for (int i = 0; i < 100; ++i) colors.push_back(QColor::fromHsv((i * 37) % 360, 90 + i % 160, 60 + (i * 13) % 190).toRgb());
  for (int pass = 0; pass < 2; ++pass) {
    for (const QColor& ground : grounds) {
      for (const QColor& color : colors) {
        for (const double minimum : {4.5, 3.0, 4.5}) {
          ASSERT_EQ(theme.legibleOn(color, ground, minimum), fitContrast(color, {ground}, minimum))
              << color.name().toStdString() << " on " << ground.name().toStdString() << " by " << minimum;
        }
      }
    }
  }
  // Colours given in another model are fitted as they are.
  const QColor hsv = QColor::fromHsv(140, 200, 160);
  EXPECT_EQ(theme.legibleOn(hsv, grounds[0], 3), fitContrast(hsv, {grounds[0]}, 3));
}

TEST(MaterialColor, SeedsMeasureAsTheColourModelSays) {
  // Reference values of the Material colour model for sRGB red and blue.
  const material::Hct red = material::Hct::fromArgb(0xFFFF0000);
  EXPECT_NEAR(red.hue, 27.41, 0.1);
  EXPECT_NEAR(red.chroma, 113.36, 0.2);
  EXPECT_NEAR(red.tone, 53.24, 0.05);
  const material::Hct blue = material::Hct::fromArgb(0xFF0000FF);
  EXPECT_NEAR(blue.hue, 282.79, 0.1);
  EXPECT_NEAR(blue.chroma, 87.23, 0.2);
  EXPECT_NEAR(blue.tone, 32.30, 0.05);
}

TEST(MaterialColor, PaletteTonesHitTheirLightnessAndKeepTheirHue) {
  for (const auto& [name, seed] : themeSeedColors()) {
    const material::Hct hct = material::Hct::fromArgb(seed.rgb());
    const material::TonalPalette palette(hct.hue, 36.0);
    for (int tone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99}) {
      const QRgb c = palette.tone(tone);
      EXPECT_NEAR(material::lstarFromArgb(c), tone, 1.0) << name.toStdString() << " tone " << tone;
      const material::Hct back = material::Hct::fromArgb(c);
      if (hct.chroma > 5 && back.chroma > 10) {
        const double dh = std::abs(std::remainder(back.hue - hct.hue, 360.0));
        EXPECT_LT(dh, 5.0) << name.toStdString() << " tone " << tone;
      }
    }
  }
}

TEST(MaterialColor, SchemeRolesContrast) {
  for (const QString& name : themeNames()) {
    const ColorScheme s = createAppTheme(name).scheme;
    auto tone = [](const QColor& c) { return material::lstarFromArgb(c.rgb()); };
    // Text roles stay far from their containers in lightness.
    EXPECT_GT(std::abs(tone(s.onPrimaryContainer) - tone(s.primaryContainer)), 55) << name.toStdString();
    EXPECT_GT(std::abs(tone(s.onSurface) - tone(s.surface)), 70) << name.toStdString();
    EXPECT_GT(std::abs(tone(s.onSecondaryContainer) - tone(s.secondaryContainer)), 55) << name.toStdString();
  }
}

}  // namespace
}  // namespace pellbrook
