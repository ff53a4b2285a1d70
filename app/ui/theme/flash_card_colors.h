#pragma once

#include <QColor>
#include <QVariantMap>

#include <array>

namespace pellbrook {

// The flash-card pages' colours: the four hues of the ratings and of the
// decks and figures (red, orange, blue, green), the dashboard's dark banner,
// the completion page's warm gradient and the panels the cards and figures
// sit on. Each hue is drawn as text and marks on a panel (legible there and
// on its own light tint) and as a rating button's fill with its label.
struct FlashCardColors {
  enum Tone { Red, Orange, Blue, Green };
  static constexpr int kToneCount = 4;
  // How strongly a deck's icon square is tinted with its hue.
  static constexpr double kTint = 0.14;

  QColor panel, onPanel, onPanelMuted;
  std::array<QColor, kToneCount> tones;        // text and marks on a panel
  std::array<QColor, kToneCount> ratingFills;  // the rating buttons
  std::array<QColor, kToneCount> onRatings;
  QColor banner, onBanner, onBannerMuted;
  QColor gradientTop, gradientBottom, onGradient, trophy;
  // The green main action on the banner, and on the gradient.
  QColor bannerAction, onBannerAction;
  QColor action, onAction;

  static FlashCardColors of(bool dark, const QColor& card);
  // For QML: every colour by name, the hues in maps by tone name
  // ("red", "orange", "blue", "green").
  QVariantMap toVariantMap() const;
  static const char* toneName(int tone);
};

}  // namespace pellbrook
