#pragma once

#include <QColor>
#include <QVariantMap>

#include <vector>

namespace pellbrook {

struct ThemeData;

// The help hub's and its earn-gold sheet's own colours, derived from the
// theme: accents and the gold stay at 3:1 or more against the card surface,
// the button fill at 4.5:1 or more against its label, in light and dark
// themes alike.
struct ResourceHubPalette {
  QColor background;
  QColor surface;
  QColor subtleSurface;
  QColor border;
  QColor textPrimary;
  QColor textSecondary;
  QColor accent;
  QColor accentButton;
  QColor onAccentButton;
  QColor accentSoft;
  QColor gold;
  QColor goldSoft;
  QColor green;
  QColor orange;
  QColor scrim;  // translucent; every other colour is opaque

  // How strongly the rows' icon plates are tinted with their colour.
  static constexpr double kPlateTint = 0.11;

  static ResourceHubPalette fromTheme(const ThemeData& theme);
  // Every colour by its field name, and "plateTint".
  QVariantMap toVariantMap() const;

  bool operator==(const ResourceHubPalette&) const = default;
};

namespace resource_hub_contrast {

// The accent base when the theme's primary vanishes on a dark surface.
inline constexpr QRgb kDarkFallbackAccent = 0xFF0A84FF;
inline constexpr double kAccentMinimum = 3.0;
inline constexpr double kButtonMinimum = 4.5;
inline constexpr double kDarkFallbackBelow = 1.35;

// The toolkit's brightness estimate: dark when (L + 0.05)² <= 0.15.
bool countsAsDark(const QColor& color);
// The mix amounts tried, `step` apart, summed in double while at most 0.8.
std::vector<double> mixSteps(double step);
// `color` when it reaches 3:1 on `surface`; else the first mix toward white
// (dark) or black (light), 0.08 apart, that does; else that target itself.
QColor ensureContrast(const QColor& color, const QColor& surface, bool dark);
// `fill` when `text` reaches 4.5:1 on it; else the first mix away from the
// text colour (toward black when its L is above 0.5, else white), 0.04
// apart, that does; else that target itself.
QColor ensureForegroundContrast(const QColor& fill, const QColor& text);
// `color` at `opacity`, composited over `ground`: an opaque tint.
QColor over(const QColor& color, double opacity, const QColor& ground);

}  // namespace resource_hub_contrast

}  // namespace pellbrook
