#pragma once

#include <QColor>
#include <QList>

namespace pellbrook {

// Contrast as WCAG 2.1 measures it: relative luminance of sRGB colours and the
// ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker.
inline constexpr double kTextContrast = 4.5;       // body text
inline constexpr double kLargeTextContrast = 3.0;  // text of at least 24 px, or 18.66 px bold
inline constexpr double kControlContrast = 3.0;    // control boundaries, icons, focus rings

double relativeLuminance(const QColor& color);
// `top` drawn over `bottom`: what the eye sees of a translucent colour.
QColor composite(const QColor& top, const QColor& bottom);
// The contrast of `foreground` (composited over `background` when translucent).
double contrastRatio(const QColor& foreground, const QColor& background);

// `color` where it already reaches `minimum` against every background;
// otherwise the nearest colour of its hue and chroma, moved in lightness away
// from the first background, that does. Never fails: black or white at worst.
QColor fitContrast(const QColor& color, const QList<QColor>& backgrounds, double minimum);

// A filled control: its fill and the text on it.
struct FilledColors {
  QColor fill;
  QColor on;
};
// `fill` where it stands out from every background by `minimumFill` and one of
// `onCandidates` (the first that reaches it, else the strongest) is legible on
// it by `minimumOn`; otherwise the nearest lightness of its hue that allows both.
FilledColors fitFill(const QColor& fill, const QList<QColor>& backgrounds, double minimumFill,
                     const QList<QColor>& onCandidates, double minimumOn);

}  // namespace pellbrook
