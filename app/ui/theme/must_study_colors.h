#pragma once

#include <QColor>
#include <QVariantMap>

#include <array>

namespace pellbrook {

// The must-study pages' palette, light or dark by the theme's darkness: the
// sixteen colours of the decks' own look, and the tones drawn from them where
// a colour carries text or a mark. The hues as given are kept for fills and
// tints; as text each takes the nearest legible tone of its hue (4.5:1 on
// every ground it is drawn on), as an outline or a state dot one reaching
// 3:1, and a filled button the nearest shade under which white reads.
struct MustStudyColors {
  // The four learning states, in MustStudyStatus order.
  enum State { Unlearned, Correct, Wrong, Mastered };
  static constexpr int kStateCount = 4;

  // The sixteen colours.
  QColor pageBackground, surface, subtleFill, border, text, secondaryText;
  QColor accent, accentTint, gold, goldTint, green, greenTint, red, redTint, mutedFill, mutedText;

  // Legible tones: secondary text, the accent as text (percentages, labels,
  // highlights, a picked option's key), gold, green and red as text.
  QColor secondaryInk, accentInk, goldInk, greenInk, redInk;
  // Marks (3:1): the current cell's outline and a picked option's edge, the
  // gold star, and the right and wrong options' edges.
  QColor accentMark, goldMark, greenMark, redMark;
  // Filled buttons and badges with white on them.
  QColor accentFill, goldFill, greenFill, redFill, onFill;

  // Per state: the cell's fill, its number (and the counter's colour), and the
  // legend's dot.
  std::array<QColor, kStateCount> stateFill, stateInk, stateDot;

  static MustStudyColors of(bool dark);
  // For QML: every colour by name, the state colours as lists in state order.
  QVariantMap toVariantMap() const;
  static const char* stateName(int state);
};

}  // namespace pellbrook
