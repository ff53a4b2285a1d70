/*
 * Measures the contrast between colours and shifts a colour's lightness until it is legible. Both
 * fitting functions first test the colour as given, then step through tones with one shared
 * search, and fall back to a fixed answer when no tone passes. The first background in a list sets
 * the search direction, while the whole list must pass, so the order of backgrounds matters.
 */
#include "ui/theme/contrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/theme/material_color.h"

namespace pellbrook {
namespace {

double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// An empty list passes, so a fill without backgrounds is judged by its text alone.
bool reaches(const QColor& color, const QList<QColor>& backgrounds, double minimum) {
  return std::all_of(backgrounds.begin(), backgrounds.end(),
                     [&](const QColor& bg) { return contrastRatio(color, bg) >= minimum; });
}

// Below this luminance white text is the stronger one: moving away from such a
// background means getting lighter.
bool isDarkBackground(const QColor& background) { return relativeLuminance(background) < 0.18; }

// Lightness steps away from `background`, from the colour's own tone on.
template <typename Accept>
std::optional<QColor> searchTones(const QColor& color, const QColor& background, Accept accept) {
  const material::Hct hct = material::Hct::fromArgb(color.rgb());
  const double step = isDarkBackground(background) ? 0.5 : -0.5;
  // Starts one step off because callers have already tested the colour itself; the first accepted
  // tone is therefore the nearest in this direction.
  for (double tone = hct.tone + step; tone >= 0.0 && tone <= 100.0; tone += step) {
    const QColor candidate = QColor::fromRgb(material::Hct::solve(hct.hue, hct.chroma, tone));
    if (accept(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

double relativeLuminance(const QColor& color) {
  return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
         0.0722 * linearChannel(color.blueF());
}

QColor composite(const QColor& top, const QColor& bottom) {
  // The alpha of `bottom` is ignored, so the blend comes out opaque.
  const double a = top.alphaF();
  if (a >= 1.0) return top;
  auto mix = [a](double t, double b) { return t * a + b * (1.0 - a); };
  return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                          mix(top.blueF(), bottom.blueF()));
}

double contrastRatio(const QColor& foreground, const QColor& background) {
  const double a = relativeLuminance(composite(foreground, background));
  const double b = relativeLuminance(background);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor fitContrast(const QColor& color, const QList<QColor>& backgrounds, double minimum) {
  if (backgrounds.isEmpty() || reaches(color, backgrounds, minimum)) return color;
  // The search drops alpha, so a translucent colour is flattened first. #808080 on white gives
  // 3.95, short of 4.5, and gets darker.
  const QColor opaque = composite(color, backgrounds.first());
  if (auto found = searchTones(opaque, backgrounds.first(),
                               [&](const QColor& c) { return reaches(c, backgrounds, minimum); })) {
    return *found;
  }
  // This last resort is not measured against `minimum`.
  return isDarkBackground(backgrounds.first()) ? QColor(Qt::white) : QColor(Qt::black);
}

FilledColors fitFill(const QColor& fill, const QList<QColor>& backgrounds, double minimumFill,
                     const QList<QColor>& onCandidates, double minimumOn) {
  auto legibleOn = [&](const QColor& f) -> std::optional<QColor> {
    // Order is preference: the first candidate to reach the minimum wins, even over a stronger
    // later one.
    for (const QColor& on : onCandidates) {
      if (contrastRatio(on, f) >= minimumOn) return on;
    }
    return std::nullopt;
  };
  auto fits = [&](const QColor& f) { return reaches(f, backgrounds, minimumFill) && legibleOn(f).has_value(); };
  if (fits(fill)) return {fill, *legibleOn(fill)};
  if (!backgrounds.isEmpty()) {
    if (auto found = searchTones(fill, backgrounds.first(), fits)) return {*found, *legibleOn(*found)};
  }
  // Nothing reaches both: the strongest text on the fill as given.
  QColor best = onCandidates.isEmpty() ? QColor(Qt::white) : onCandidates.first();
  for (const QColor& on : onCandidates) {
    // The strict comparison keeps the earlier candidate on a tie.
    if (contrastRatio(on, fill) > contrastRatio(best, fill)) best = on;
  }
  return {fill, best};
}

}  // namespace pellbrook
