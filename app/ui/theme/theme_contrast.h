#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "ui/theme/app_theme.h"

namespace pellbrook {

// One colour drawn on another somewhere in the app, and the contrast WCAG 2.1
// asks of it: 4.5:1 for text, 3:1 for large text, controls and focus rings.
struct ContrastPair {
  QString what;
  QColor foreground;
  QColor background;
  double minimum = 4.5;
};

// Every pair of theme colours the views draw one on the other.
QList<ContrastPair> themeContrastPairs(const ThemeData& theme);
// The same for the colours that do not follow the theme (FixedColors and the
// update dialog's palettes).
QList<ContrastPair> fixedContrastPairs();

}  // namespace pellbrook
