/*
 * Builds the colours of the flash-card pages for day or night and exports them to QML by name.
 * Fixed hues go in, and fitContrast and fitFill adjust them for the grounds they are drawn on. The
 * grounds are therefore set in of() before the colours that are fitted to them. Hues, button fills
 * and button labels are parallel arrays indexed by Tone, and toneName turns the same index into
 * the key that QML looks up.
 */
#include "ui/theme/flash_card_colors.h"

#include "ui/theme/contrast.h"

namespace pellbrook {
namespace {

QColor tinted(const QColor& tone, const QColor& ground, double alpha) {
  QColor top = tone;
  top.setAlphaF(static_cast<float>(alpha));
  return composite(top, ground);
}

// The hue as text on the panel and as an icon on its own tint of it.
QColor toneOn(const QColor& hue, const QColor& panel) {
  QColor tone = fitContrast(hue, {panel}, kTextContrast);
  // The tint is mixed from the tone itself, so moving the tone moves its ground as well and a
  // single fit may not hold. Each pass measures the tone on its present tint and, if it falls
  // short, refits it against tint and panel together. Four passes bound the loop.
  for (int pass = 0; pass < 4; ++pass) {
    const QColor tint = tinted(tone, panel, FlashCardColors::kTint);
    if (contrastRatio(tone, tint) >= kTextContrast) break;
    tone = fitContrast(tone, {tint, panel}, kTextContrast);
  }
  return tone;
}

}  // namespace

// The names follow the order of Tone. An index outside 0 to 3 yields the name of Blue instead of
// reading past the array.
const char* FlashCardColors::toneName(int tone) {
  static constexpr const char* kNames[kToneCount] = {"red", "orange", "blue", "green"};
  return tone >= 0 && tone < kToneCount ? kNames[tone] : kNames[Blue];
}

FlashCardColors FlashCardColors::of(bool dark, const QColor& card) {
  // The Material red, orange, blue and green; their light shades at night.
  static constexpr std::array<QRgb, kToneCount> kDayHues = {0xFFF44336, 0xFFFF9800, 0xFF2196F3, 0xFF4CAF50};
  static constexpr std::array<QRgb, kToneCount> kNightHues = {0xFFEF9A9A, 0xFFFFCC80, 0xFF90CAF9, 0xFFA5D6A7};
  // Buttons keep the saturated hues; at night a deeper shade under white.
  static constexpr std::array<QRgb, kToneCount> kNightFills = {0xFFC62828, 0xFFC25400, 0xFF1565C0, 0xFF2E7D32};
  const QColor white(Qt::white);

  FlashCardColors c;
  c.panel = card;
  c.onPanel = dark ? QColor(0xFFE0E0E0) : QColor(0xFF212121);
  c.onPanelMuted = fitContrast(dark ? QColor(0xFF9E9E9E) : QColor(0xFF757575), {c.panel}, kTextContrast);
  // The rating fills are fitted to this constant, not to the card. themeContrastPairs measures
  // them against the theme's own page background, so a change to that background has to be
  // followed here.
  const QColor page = dark ? QColor(Qt::black) : QColor(0xFFF8F8F8);
  for (int i = 0; i < kToneCount; ++i) {
    c.tones[i] = toneOn(QColor::fromRgba(dark ? kNightHues[i] : kDayHues[i]), c.panel);
    // White labels: the hue deepens until they read on it.
    const FilledColors fill =
        fitFill(QColor::fromRgba(dark ? kNightFills[i] : kDayHues[i]), {page}, kControlContrast, {white}, kTextContrast);
    c.ratingFills[i] = fill.fill;
    c.onRatings[i] = fill.on;
  }

  c.banner = dark ? QColor(0xFF1C262B) : QColor(0xFF263238);
  c.onBanner = white;
  c.onBannerMuted = fitContrast(QColor(0xFFB0BEC5), {c.banner}, kTextContrast);

  c.gradientTop = dark ? QColor(0xFF3E2A1E) : QColor(0xFFFFF3E0);
  c.gradientBottom = dark ? QColor(0xFF1E1410) : QColor(0xFFFFE0B2);
  // Heading and trophy are fitted to both ends of the gradient, because either end can lie behind
  // them.
  c.onGradient = fitContrast(dark ? QColor(0xFFFFE0B2) : QColor(0xFF5D4037), {c.gradientTop, c.gradientBottom},
                             kTextContrast);
  c.trophy = fitContrast(dark ? QColor(0xFFFFCA28) : QColor(0xFFFFA000), {c.gradientTop, c.gradientBottom},
                         kControlContrast);

  // The green main action: on the dark banner, and on the gradient.
  const QColor ink(0xFF1A1A1A);
  const QColor green(dark ? 0xFF43A047 : 0xFF4CAF50);
  // Two labels are offered here, where the rating buttons accept white alone. Fill and label come
  // back as one result and have to be used together.
  const FilledColors bannerAction = fitFill(green, {c.banner}, kControlContrast, {white, ink}, kTextContrast);
  c.bannerAction = bannerAction.fill;
  c.onBannerAction = bannerAction.on;
  const FilledColors action =
      fitFill(green, {c.gradientTop, c.gradientBottom}, kControlContrast, {white, ink}, kTextContrast);
  c.action = action.fill;
  c.onAction = action.on;
  return c;
}

QVariantMap FlashCardColors::toVariantMap() const {
  QVariantMap tonesMap, fills, ons;
  for (int i = 0; i < kToneCount; ++i) {
    // One key serves all three maps, so a hue, its button fill and its label are found under the
    // same name.
    const QString name = QString::fromLatin1(toneName(i));
    tonesMap.insert(name, tones[i]);
    fills.insert(name, ratingFills[i]);
    ons.insert(name, onRatings[i]);
  }
  return {{QStringLiteral("panel"), panel},
          {QStringLiteral("onPanel"), onPanel},
          {QStringLiteral("onPanelMuted"), onPanelMuted},
          {QStringLiteral("tones"), tonesMap},
          {QStringLiteral("tint"), kTint},
          {QStringLiteral("ratingFills"), fills},
          {QStringLiteral("onRatings"), ons},
          {QStringLiteral("banner"), banner},
          {QStringLiteral("onBanner"), onBanner},
          {QStringLiteral("onBannerMuted"), onBannerMuted},
          {QStringLiteral("gradientTop"), gradientTop},
          {QStringLiteral("gradientBottom"), gradientBottom},
          {QStringLiteral("onGradient"), onGradient},
          {QStringLiteral("trophy"), trophy},
          {QStringLiteral("bannerAction"), bannerAction},
          {QStringLiteral("onBannerAction"), onBannerAction},
          {QStringLiteral("action"), action},
          {QStringLiteral("onAction"), onAction}};
}

}  // namespace pellbrook
