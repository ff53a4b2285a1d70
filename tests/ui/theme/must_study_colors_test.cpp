/*
 * Checks the light and dark colour sets of the must-study deck: fixed fills and surfaces are
 * compared exactly, while inks and dots are held to contrast minimums against what they lie on.
 */
#include "ui/theme/must_study_colors.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "ui/theme/contrast.h"

namespace pellbrook {
namespace {

TEST(MustStudyColorsTest, TheDecksColoursStayForFillsAndTextTakesALegibleToneOfItsHue) {
  struct Case {
    bool dark;
    QRgb page, surface, goldTint, mutedFill;
  };
  for (const Case& c : {Case{false, 0xFFF5F6F8, 0xFFFFFFFF, 0xFFFFF3C7, 0xFFE8EAEE},
                        Case{true, 0xFF15171B, 0xFF202329, 0xFF3D3415, 0xFF30343B}}) {
    SCOPED_TRACE(c.dark ? "dark" : "light");
    const MustStudyColors m = MustStudyColors::of(c.dark);
    EXPECT_EQ(m.pageBackground, QColor::fromRgba(c.page));
    EXPECT_EQ(m.surface, QColor::fromRgba(c.surface));
    // Gold is not in the table of cases because both modes share the same value.
    EXPECT_EQ(m.gold, QColor::fromRgba(0xFFC99608));
    EXPECT_EQ(m.stateFill[MustStudyColors::Mastered], QColor::fromRgba(c.goldTint));
    EXPECT_EQ(m.stateFill[MustStudyColors::Unlearned], QColor::fromRgba(c.mutedFill));
    // Each ink keeps its hue and reads on its own tint.
    for (int s = 0; s < MustStudyColors::kStateCount; ++s) {
      EXPECT_GE(contrastRatio(m.stateInk[s], m.stateFill[s]), kTextContrast) << MustStudyColors::stateName(s);
      // Dots are measured against the surface rather than their state's tint, and by the control
      // minimum instead of the text one.
      EXPECT_GE(contrastRatio(m.stateDot[s], m.surface), kControlContrast) << MustStudyColors::stateName(s);
    }
    // Hues run from 0 to 1 here, so 0.02 allows a drift of about 7 degrees.
    EXPECT_NEAR(m.goldInk.hslHueF(), m.gold.hslHueF(), 0.02);
    EXPECT_GE(contrastRatio(m.onFill, m.goldFill), kTextContrast);
    EXPECT_GE(contrastRatio(m.onFill, m.accentFill), kTextContrast);
  }
  // On white the given gold reads 2.7:1: as text it is deepened.
  const MustStudyColors light = MustStudyColors::of(false);
  EXPECT_LT(contrastRatio(light.gold, light.surface), kLargeTextContrast);
  EXPECT_NE(light.goldInk, light.gold);
  EXPECT_EQ(light.toVariantMap().value("stateInk").toList().size(), MustStudyColors::kStateCount);
}

}  // namespace
}  // namespace pellbrook
