/*
 * Derives the help hub's colours from the current theme and exports them to QML. fromTheme settles
 * surface and text first, since the soft tones are composited over that surface and the accents
 * measured against it. A colour that falls short is mixed in growing steps toward white or black,
 * and the first mix that reaches the minimum is taken. The steps and tests are exposed in
 * resource_hub_contrast, and the same functions serve accents, gold and button fills.
 */
#include "ui/theme/resource_hub_palette.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"

namespace pellbrook {
namespace resource_hub_contrast {
namespace {

constexpr double kStepLimit = 0.8;

// t = 0 gives from and t = 1 gives to; alpha is mixed along with the channels.
QColor mix(const QColor& from, const QColor& to, double t) {
  const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
  return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                          lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

QColor firstMixReaching(const QColor& from, const QColor& target, double step, double minimum,
                        const QColor& against) {
  // The amounts grow, so the first hit is the tried mix closest to the original colour. If none
  // passes, the pure target is returned without being measured.
  for (const double t : mixSteps(step)) {
    const QColor candidate = mix(from, target, t);
    if (contrastRatio(candidate, against) >= minimum) return candidate;
  }
  return target;
}

}  // namespace

// Solved for L, the limit lies at sqrt(0.15) - 0.05, about 0.337. Black gives 0.0025 and counts as
// dark, white gives 1.1025 and does not.
bool countsAsDark(const QColor& color) {
  const double l = relativeLuminance(color) + 0.05;
  return l * l <= 0.15;
}

// The step must be above zero; otherwise t would not pass the limit and the loop would not end.
std::vector<double> mixSteps(double step) {
  std::vector<double> steps;
  // Summed, not multiplied: the rounding of the sum decides whether 0.8 itself is reached.
  for (double t = step; t <= kStepLimit; t += step) steps.push_back(t);
  return steps;
}

QColor ensureContrast(const QColor& color, const QColor& surface, bool dark) {
  if (contrastRatio(color, surface) >= kAccentMinimum) return color;
  const QColor target = dark ? QColor(Qt::white) : QColor(Qt::black);
  return firstMixReaching(color, target, 0.08, kAccentMinimum, surface);
}

QColor ensureForegroundContrast(const QColor& fill, const QColor& text) {
  if (contrastRatio(text, fill) >= kButtonMinimum) return fill;
  // The fill moves away from its text.
  const QColor target = relativeLuminance(text) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
  return firstMixReaching(fill, target, 0.04, kButtonMinimum, text);
}

// The given opacity replaces any alpha the colour already had.
QColor over(const QColor& color, double opacity, const QColor& ground) {
  QColor top = color;
  top.setAlphaF(float(opacity));
  return composite(top, ground);
}

}  // namespace resource_hub_contrast

ResourceHubPalette ResourceHubPalette::fromTheme(const ThemeData& theme) {
  using namespace resource_hub_contrast;
  const ColorScheme& s = theme.scheme;
  const bool dark = s.dark;
  ResourceHubPalette p;
  p.background = theme.pageBackground;
  // A theme may leave the card colour unset, in which case the scheme's surface stands in.
  // Everything below that is tinted or measured uses this resolved value.
  p.surface = theme.cardColor.isValid() ? theme.cardColor : s.surface;
  p.textPrimary = s.onSurface;
  p.textSecondary = s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface;
  p.subtleSurface = over(p.textPrimary, dark ? 0.06 : 0.025, p.surface);
  p.border = over(p.textPrimary, dark ? 0.14 : 0.09, p.surface);

  // A primary that vanishes on a dark card gives way to a blue that does not.
  const QColor accentBase = dark && contrastRatio(s.primary, p.surface) < kDarkFallbackBelow
                                ? QColor::fromRgba(kDarkFallbackAccent)
                                : s.primary;
  p.accent = ensureContrast(accentBase, p.surface, dark);
  // The label is chosen from the base before the fill is adjusted, and the fill then moves to suit
  // the label. A base just dark enough for white, at L 0.337, gives only 1.05 / 0.387, about 2.7,
  // so it is deepened. A base that takes a black label already gives it more than 7 and stays as
  // it is.
  p.onAccentButton = countsAsDark(accentBase) ? QColor(Qt::white) : QColor(Qt::black);
  p.accentButton = ensureForegroundContrast(accentBase, p.onAccentButton);
  // Tinted from the base and not from the adjusted accent, whereas goldSoft below starts from the
  // adjusted gold.
  p.accentSoft = over(accentBase, dark ? 0.2 : 0.09, p.surface);

  p.gold = ensureContrast(QColor::fromRgba(dark ? 0xFFFFC857 : 0xFFFFA000), p.surface, dark);
  p.goldSoft = over(p.gold, dark ? 0.2 : 0.1, p.surface);
  p.green = ensureContrast(QColor::fromRgba(dark ? 0xFF55D17A : 0xFF2EAD5B), p.surface, dark);
  p.orange = ensureContrast(QColor::fromRgba(dark ? 0xFFFFB45A : 0xFFF28C18), p.surface, dark);
  p.scrim = QColor(Qt::black);
  p.scrim.setAlphaF(dark ? 0.66f : 0.4f);
  return p;
}

QVariantMap ResourceHubPalette::toVariantMap() const {
  return {{QStringLiteral("background"), background},
          {QStringLiteral("surface"), surface},
          {QStringLiteral("subtleSurface"), subtleSurface},
          {QStringLiteral("border"), border},
          {QStringLiteral("textPrimary"), textPrimary},
          {QStringLiteral("textSecondary"), textSecondary},
          {QStringLiteral("accent"), accent},
          {QStringLiteral("accentButton"), accentButton},
          {QStringLiteral("onAccentButton"), onAccentButton},
          {QStringLiteral("accentSoft"), accentSoft},
          {QStringLiteral("gold"), gold},
          {QStringLiteral("goldSoft"), goldSoft},
          {QStringLiteral("green"), green},
          {QStringLiteral("orange"), orange},
          {QStringLiteral("scrim"), scrim},
          {QStringLiteral("plateTint"), kPlateTint}};
}

}  // namespace pellbrook
