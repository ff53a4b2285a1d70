#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace pellbrook {

// The theme table: name and seed colour, in the order the theme dialog lists them.
const std::vector<std::pair<QString, QColor>>& themeSeedColors();
QStringList themeNames();
bool isThemeName(const QString& name);
inline const QString kDefaultThemeName = QStringLiteral("Default");
inline const QString kNightThemeName = QStringLiteral("夜间");

// A readable text colour on a bar of `background`: white when it is dark,
// else 0xFF172033 (WCAG relative luminance L, light when (L + 0.05)² > 0.15).
QColor appChromeForegroundFor(const QColor& background);
bool isLightColor(const QColor& color);

// The Material 3 colour roles.
struct ColorScheme {
  bool dark = false;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
      surfaceContainerHigh, surfaceContainerHighest;
  QColor inverseSurface, onInverseSurface;
  QColor outline, outlineVariant, shadow, scrim, surfaceTint;

  // The scheme a Material 3 app derives from a seed colour (tonal spot; a
  // monochrome one for greys), with the seed itself as primary colour.
  static ColorScheme fromSeed(const QColor& seed, bool dark);
};

// Everything the views take from the theme: the colour scheme plus the rules
// for app bars, cards, raised buttons, snack bars and the page background.
struct ThemeData {
  QString name;
  QColor seed;
  ColorScheme scheme;
  QColor appBarBackground, appBarForeground;
  int appBarElevation = 2;
  QColor cardColor;
  int cardElevation = 1;
  int cornerRadius = 8;  // cards, raised buttons and snack bars
  QColor buttonBackground, buttonForeground;
  QColor snackBarBackground, snackBarForeground;
  int snackBarFontSize = 14;
  QColor pageBackground;

  bool dark() const { return scheme.dark; }
};

// The theme of a table name; an unknown name gives the "Default" colours.
ThemeData createAppTheme(const QString& name);

// The current theme as QML reads it: `Theme.primary`, `Theme.surfaceContainer`,
// `Theme.appBarBackground`, ... One object for the whole process; the root of
// the running app generation keeps it up to date.
class AppTheme : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(QColor seed READ seed NOTIFY changed)
  // The theme table's names in order, for the theme dialog.
  Q_PROPERTY(QStringList names READ names CONSTANT)
#define PELLBROOK_SCHEME_ROLE(role) \
  Q_PROPERTY(QColor role READ role NOTIFY changed) \
 public: \
  QColor role() const { return data_.scheme.role; } \
 private:
  PELLBROOK_SCHEME_ROLE(primary)
  PELLBROOK_SCHEME_ROLE(onPrimary)
  PELLBROOK_SCHEME_ROLE(primaryContainer)
  PELLBROOK_SCHEME_ROLE(onPrimaryContainer)
  PELLBROOK_SCHEME_ROLE(inversePrimary)
  PELLBROOK_SCHEME_ROLE(secondary)
  PELLBROOK_SCHEME_ROLE(onSecondary)
  PELLBROOK_SCHEME_ROLE(secondaryContainer)
  PELLBROOK_SCHEME_ROLE(onSecondaryContainer)
  PELLBROOK_SCHEME_ROLE(tertiary)
  PELLBROOK_SCHEME_ROLE(onTertiary)
  PELLBROOK_SCHEME_ROLE(tertiaryContainer)
  PELLBROOK_SCHEME_ROLE(onTertiaryContainer)
  PELLBROOK_SCHEME_ROLE(error)
  PELLBROOK_SCHEME_ROLE(onError)
  PELLBROOK_SCHEME_ROLE(errorContainer)
  PELLBROOK_SCHEME_ROLE(onErrorContainer)
  PELLBROOK_SCHEME_ROLE(surface)
  PELLBROOK_SCHEME_ROLE(onSurface)
  PELLBROOK_SCHEME_ROLE(surfaceVariant)
  PELLBROOK_SCHEME_ROLE(onSurfaceVariant)
  PELLBROOK_SCHEME_ROLE(surfaceDim)
  PELLBROOK_SCHEME_ROLE(surfaceBright)
  PELLBROOK_SCHEME_ROLE(surfaceContainerLowest)
  PELLBROOK_SCHEME_ROLE(surfaceContainerLow)
  PELLBROOK_SCHEME_ROLE(surfaceContainer)
  PELLBROOK_SCHEME_ROLE(surfaceContainerHigh)
  PELLBROOK_SCHEME_ROLE(surfaceContainerHighest)
  PELLBROOK_SCHEME_ROLE(inverseSurface)
  PELLBROOK_SCHEME_ROLE(onInverseSurface)
  PELLBROOK_SCHEME_ROLE(outline)
  PELLBROOK_SCHEME_ROLE(outlineVariant)
  PELLBROOK_SCHEME_ROLE(shadow)
  PELLBROOK_SCHEME_ROLE(scrim)
  PELLBROOK_SCHEME_ROLE(surfaceTint)
#undef PELLBROOK_SCHEME_ROLE
#define PELLBROOK_THEME_RULE(type, member) \
  Q_PROPERTY(type member READ member NOTIFY changed) \
 public: \
  type member() const { return data_.member; } \
 private:
  PELLBROOK_THEME_RULE(QColor, appBarBackground)
  PELLBROOK_THEME_RULE(QColor, appBarForeground)
  PELLBROOK_THEME_RULE(int, appBarElevation)
  PELLBROOK_THEME_RULE(QColor, cardColor)
  PELLBROOK_THEME_RULE(int, cardElevation)
  PELLBROOK_THEME_RULE(int, cornerRadius)
  PELLBROOK_THEME_RULE(QColor, buttonBackground)
  PELLBROOK_THEME_RULE(QColor, buttonForeground)
  PELLBROOK_THEME_RULE(QColor, snackBarBackground)
  PELLBROOK_THEME_RULE(QColor, snackBarForeground)
  PELLBROOK_THEME_RULE(int, snackBarFontSize)
  PELLBROOK_THEME_RULE(QColor, pageBackground)
#undef PELLBROOK_THEME_RULE

 public:
  // The one instance; QML gets it through create().
  static AppTheme& instance();
  static AppTheme* create(QQmlEngine*, QJSEngine*);

  const ThemeData& data() const { return data_; }
  void setData(ThemeData data);

  QString name() const { return data_.name; }
  bool dark() const { return data_.dark(); }
  QColor seed() const { return data_.seed; }

  QStringList names() const { return themeNames(); }
  // The seed colour of a theme of the table ("Default"'s for any other name).
  Q_INVOKABLE QColor seedOf(const QString& name) const { return createAppTheme(name).seed; }

  // A readable foreground for any bar colour (the WCAG rule above).
  Q_INVOKABLE QColor chromeForegroundFor(const QColor& background) const {
    return appChromeForegroundFor(background);
  }

 signals:
  void changed();

 private:
  AppTheme();
  ThemeData data_;
};

}  // namespace pellbrook
