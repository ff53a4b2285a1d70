/*
 * Checks ResourceHubPalette::fromTheme against the contrast helpers it is expected to agree with.
 * Themes go in as a ThemeData whose brightness the test picks, and the resulting colours are
 * compared with over, ensureContrast, countsAsDark and ensureForegroundContrast applied to the
 * same inputs. The later tests pin those helpers by themselves, with hand-picked colours and the
 * list of mix steps, so a wrong helper cannot hide behind a palette that repeats its error.
 */
#include "ui/theme/resource_hub_palette.h"

#include <gtest/gtest.h>

#include <optional>

#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"

namespace pellbrook {
namespace {

using namespace resource_hub_contrast;

// A table theme in the given brightness: the app's own card and page colours
// for it, the scheme made from the theme's seed.
ThemeData hubThemeOf(const QString& name, bool dark) {
  ThemeData theme = createAppTheme(name);
  // Only the scheme, card and page colours are replaced. Other fields, resourceHub among them,
  // stay as createAppTheme built them, so tests using this theme must call fromTheme to get a
  // palette for the requested brightness.
  theme.scheme = ColorScheme::fromSeed(theme.seed, dark);
  theme.cardColor = dark ? QColor(0xFF1E1E1E) : QColor(Qt::white);
  theme.pageBackground = dark ? QColor(Qt::black) : QColor(0xFFF8F8F8);
  return theme;
}

// The primary is set after the scheme has been generated, so a case decides exactly which colour
// fromTheme starts from while the surfaces stay those of "Default".
ThemeData hubThemeWithPrimary(QRgb primary, bool dark) {
  ThemeData theme = hubThemeOf(QStringLiteral("Default"), dark);
  theme.scheme.primary = QColor::fromRgba(primary);
  return theme;
}

std::string hubColorName(const QColor& c) { return c.name(QColor::HexArgb).toStdString(); }

TEST(ResourceHubPaletteTest, EveryTableThemeKeepsItsAccentsAndButtonLegibleInLightAndDark) {
  for (const QString& name : themeNames()) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(name.toStdString() + (dark ? " dark" : " light"));
      const ThemeData theme = hubThemeOf(name, dark);
      const ResourceHubPalette p = ResourceHubPalette::fromTheme(theme);
      EXPECT_EQ(p.background, theme.pageBackground);
      EXPECT_EQ(p.surface, theme.cardColor);
      EXPECT_EQ(p.textPrimary, theme.scheme.onSurface);
      EXPECT_EQ(p.textSecondary, theme.scheme.onSurfaceVariant);
      EXPECT_EQ(p.subtleSurface, over(p.textPrimary, dark ? 0.06 : 0.025, p.surface));
      EXPECT_EQ(p.border, over(p.textPrimary, dark ? 0.14 : 0.09, p.surface));
      for (const auto& [what, hue] : {std::pair{"accent", p.accent}, std::pair{"gold", p.gold},
                                      std::pair{"green", p.green}, std::pair{"orange", p.orange}}) {
        // Accents are held to 3:1 against the card, whereas the button's label below needs 4.5:1
        // against its own fill.
        EXPECT_GE(contrastRatio(hue, p.surface), 3.0) << what << " " << hubColorName(hue);
      }
      EXPECT_GE(contrastRatio(p.onAccentButton, p.accentButton), 4.5) << hubColorName(p.accentButton);
      EXPECT_TRUE(p.onAccentButton == QColor(Qt::white) || p.onAccentButton == QColor(Qt::black));
      EXPECT_EQ(p.goldSoft, over(p.gold, dark ? 0.2 : 0.1, p.surface));
      EXPECT_EQ(p.scrim.rgb(), QColor(Qt::black).rgb());
      // QColor keeps 16 bits per channel, so 0.66 survives within 1e-4. Going through 8 bits would
      // give 168/255, about 0.6588, and fail.
      EXPECT_NEAR(p.scrim.alphaF(), dark ? 0.66 : 0.4, 1e-4);
      // Tints such as border and goldSoft must be flattened onto the card. A leftover alpha would
      // make the drawn colour, and so its contrast, depend on what lies beneath.
      for (const QColor& opaque : {p.background, p.surface, p.subtleSurface, p.border, p.textPrimary, p.textSecondary,
                                   p.accent, p.accentButton, p.onAccentButton, p.accentSoft, p.gold, p.goldSoft,
                                   p.green, p.orange}) {
        EXPECT_EQ(opaque.alpha(), 255) << hubColorName(opaque);
      }
      // The app's theme carries the same palette.
      if (name == kNightThemeName ? dark : !dark) {
        // Only one brightness per name can be compared, since createAppTheme builds
        // kNightThemeName dark and the others light.
        EXPECT_EQ(createAppTheme(name).resourceHub, p);
      }
    }
  }
}

TEST(ResourceHubPaletteTest, TheAccentBaseIsThePrimaryUnlessItVanishesOnADarkCard) {
  struct Case {
    const char* what;
    QRgb primary;
    bool dark;
    QRgb base;
  };
  // The first two primaries sit at about 1.0:1 on the 0xFF1E1E1E card and are replaced. The pale
  // light-mode one is nearly as faint, about 1.08:1 on white, yet stays, because the replacement
  // applies to dark themes only.
  const Case cases[] = {
      {"dark, a primary as dark as the card", 0xFF202020, true, kDarkFallbackAccent},
      {"dark, a deep blue below 1.35:1", 0xFF1A1A3A, true, kDarkFallbackAccent},
      {"dark, a light primary", 0xFF90CAF9, true, 0xFF90CAF9},
      {"light, a pale primary stays the base", 0xFFFFF3F3, false, 0xFFFFF3F3},
      {"light, a strong primary", 0xFF1565C0, false, 0xFF1565C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResourceHubPalette p = ResourceHubPalette::fromTheme(hubThemeWithPrimary(c.primary, c.dark));
    const QColor base = QColor::fromRgba(c.base);
    // The soft accent and the button come from the base, not from the adjusted accent.
    EXPECT_EQ(p.accentSoft, over(base, c.dark ? 0.2 : 0.09, p.surface));
    EXPECT_EQ(p.accent, ensureContrast(base, p.surface, c.dark));
    // The label is chosen from the base first, and the fill is then moved to suit the label.
    // Choosing the label from the finished fill could give a different pair.
    EXPECT_EQ(p.onAccentButton, countsAsDark(base) ? QColor(Qt::white) : QColor(Qt::black));
    EXPECT_EQ(p.accentButton, ensureForegroundContrast(base, p.onAccentButton));
  }
}

TEST(ResourceHubPaletteTest, EnsureContrastKeepsAPassingColourAndMovesAFailingOneJustFarEnough) {
  const QColor white(Qt::white);
  const QColor strong(0xFF1565C0);
  ASSERT_GE(contrastRatio(strong, white), 3.0);
  EXPECT_EQ(ensureContrast(strong, white, false), strong) << "a passing primary is used unchanged";

  // A pale primary on a white card darkens toward black step by step until 3:1.
  const QColor pale(0xFFFFF3F3);
  const QColor darkened = ensureContrast(pale, white, false);
  EXPECT_NE(darkened, pale);
  EXPECT_GE(contrastRatio(darkened, white), 3.0);
  // Recomputes the expected colour independently. A mix of 0.32 gives about 2.4:1 on white and
  // 0.40 about 3.06:1, so the loop stops at index 4.
  const std::vector<double> steps = mixSteps(0.08);
  // The first mix toward black, 0.08 apart, that reaches 3:1.
  std::optional<QColor> expected;
  int reached = -1;
  for (int i = 0; i < int(steps.size()) && !expected; ++i) {
    const double t = steps[i];
    const QColor candidate = QColor::fromRgbF(float(pale.redF() * (1 - t)), float(pale.greenF() * (1 - t)),
                                              float(pale.blueF() * (1 - t)));
    if (contrastRatio(candidate, white) >= 3.0) {
      expected = candidate;
      reached = i;
    }
  }
  ASSERT_TRUE(expected);
  EXPECT_GT(reached, 0) << "the first step is not enough";
  // One unit of slack per channel allows for rounding when the mixed floats become 8-bit values.
  EXPECT_NEAR(darkened.red(), expected->red(), 1);
  EXPECT_NEAR(darkened.green(), expected->green(), 1);
  EXPECT_NEAR(darkened.blue(), expected->blue(), 1);

  // Dark: a deep colour on a dark card lightens toward white.
  const QColor card(0xFF1E1E1E);
  // This blue starts at about 1.5:1 on the card, so it has to move.
  const QColor lightened = ensureContrast(QColor(0xFF2A3A6A), card, true);
  EXPECT_GE(contrastRatio(lightened, card), 3.0);
  EXPECT_GT(lightened.lightnessF(), QColor(0xFF2A3A6A).lightnessF());
}

TEST(ResourceHubPaletteTest, AColourThatNeedsMoreThanTheLastStepGetsPureBlackOrWhite) {
  struct Case {
    const char* what;
    QRgb color;
    QRgb surface;
    bool dark;
    QRgb expected;
  };
  // Grey grounds where no mix up to 0.72 reaches 3:1.
  const Case cases[] = {
      {"light: toward black on a mid grey", 0xFF5A5A5A, 0xFF5A5A5A, false, 0xFF000000},
      {"dark: toward white on a light grey", 0xFFA0A0A0, 0xFFA0A0A0, true, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ensureContrast(QColor::fromRgba(c.color), QColor::fromRgba(c.surface), c.dark),
              QColor::fromRgba(c.expected))
        << c.what;
  }
  // A button fill under grey text: no step up to 0.76 toward white reaches 4.5:1.
  const QColor grey(0xFF777777);
  // White is again just the end of the line here, at 4.48:1 on this grey.
  EXPECT_EQ(ensureForegroundContrast(grey, grey), QColor(Qt::white));
  // Under white text a white fill darkens (L of the text above 0.5: toward black).
  const QColor fill = ensureForegroundContrast(QColor(Qt::white), QColor(Qt::white));
  EXPECT_GE(contrastRatio(QColor(Qt::white), fill), 4.5);
  // Follows from the ratio: the lightest grey that carries white text at 4.5:1 is 0xFF767676, with
  // a lightness of about 0.46.
  EXPECT_LT(fill.lightnessF(), 0.5);
}

TEST(ResourceHubPaletteTest, TheStepsAreSummedInDoubleWhileAtMostPointEight) {
  // The steps come from repeated addition, and rounding decides how many fit. Ten additions of
  // 0.08 end a hair under 0.8 and are kept, while twenty of 0.04 end a hair over and lose the
  // last. Computing i * step instead would give exactly 0.8 in both lists and break these checks.
  const std::vector<double> accentSteps = mixSteps(0.08);
  ASSERT_EQ(accentSteps.size(), 10u);
  EXPECT_DOUBLE_EQ(accentSteps.front(), 0.08);
  EXPECT_LT(accentSteps.back(), 0.8);
  EXPECT_GT(accentSteps.back(), 0.7999);
  const std::vector<double> buttonSteps = mixSteps(0.04);
  ASSERT_EQ(buttonSteps.size(), 19u) << "the summed twentieth value lies just above 0.8";
  EXPECT_NEAR(buttonSteps.back(), 0.76, 1e-9);
}

TEST(ResourceHubPaletteTest, DarkIsTheToolkitsBrightnessEstimate) {
  // Dark does not mean that white text contrasts more. 0xFF0A84FF gives black about 5.8:1 and
  // white about 3.6:1, yet counts as dark, so a button on it gets a white label and
  // ensureForegroundContrast must darken the fill.
  const std::vector<std::pair<QRgb, bool>> cases = {
      {0xFF000000, true}, {0xFFFFFFFF, false}, {0xFF0A84FF, true}, {0xFF1565C0, true}, {0xFF6750A4, true},
      {0xFFFFA000, false}};
  for (const auto& [rgb, dark] : cases) {
    EXPECT_EQ(countsAsDark(QColor::fromRgba(rgb)), dark) << std::hex << rgb;
  }
}

}  // namespace
}  // namespace pellbrook
