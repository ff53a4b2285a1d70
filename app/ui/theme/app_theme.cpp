#include "ui/theme/app_theme.h"

#include <cmath>

#include "ui/theme/material_color.h"

namespace pellbrook {

const std::vector<std::pair<QString, QColor>>& themeSeedColors() {
  static const std::vector<std::pair<QString, QColor>> table = {
      {QStringLiteral("Default"), QColor(0xFF3499FD)},   {QStringLiteral("夜间"), QColor(0xFF000000)},
      {QStringLiteral("Red"), QColor(0xFFF44336)},       {QStringLiteral("Pink"), QColor(0xFFE91E63)},
      {QStringLiteral("Purple"), QColor(0xFF9C27B0)},    {QStringLiteral("DeepPurple"), QColor(0xFF673AB7)},
      {QStringLiteral("Indigo"), QColor(0xFF3F51B5)},    {QStringLiteral("Blue"), QColor(0xFF2196F3)},
      {QStringLiteral("LightBlue"), QColor(0xFF3499FD)}, {QStringLiteral("Cyan"), QColor(0xFF00BCD4)},
      {QStringLiteral("Teal"), QColor(0xFF009688)},      {QStringLiteral("Green"), QColor(0xFF4CAF50)},
      {QStringLiteral("LightGreen"), QColor(0xFF8BC34A)}, {QStringLiteral("Lime"), QColor(0xFFCDDC39)},
      {QStringLiteral("Yellow"), QColor(0xFFFFEB3B)},    {QStringLiteral("Amber"), QColor(0xFFFFC107)},
      {QStringLiteral("Orange"), QColor(0xFFFF9800)},    {QStringLiteral("DeepOrange"), QColor(0xFFFF5722)},
      {QStringLiteral("Brown"), QColor(0xFF795548)},     {QStringLiteral("Grey"), QColor(0xFF9E9E9E)},
      {QStringLiteral("BlueGrey"), QColor(0xFF607D8B)},
  };
  return table;
}

QStringList themeNames() {
  QStringList names;
  for (const auto& [name, seed] : themeSeedColors()) names << name;
  return names;
}

bool isThemeName(const QString& name) {
  for (const auto& entry : themeSeedColors()) {
    if (entry.first == name) return true;
  }
  return false;
}

namespace {
double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
}  // namespace

bool isLightColor(const QColor& color) {
  const double l = 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
                   0.0722 * linearChannel(color.blueF());
  return (l + 0.05) * (l + 0.05) > 0.15;
}

QColor appChromeForegroundFor(const QColor& background) {
  return isLightColor(background) ? QColor(0xFF172033) : QColor(Qt::white);
}

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
  using material::TonalPalette;
  const material::Hct hct = material::Hct::fromArgb(seed.rgb());
  // Greys keep their palettes grey rather than tinting them with a hue they do not have.
  const bool monochrome = hct.chroma < 5.0;
  const TonalPalette primary(hct.hue, monochrome ? 0.0 : 36.0);
  const TonalPalette secondary(hct.hue, monochrome ? 0.0 : 16.0);
  const TonalPalette tertiary(std::fmod(hct.hue + 60.0, 360.0), monochrome ? 0.0 : 24.0);
  const TonalPalette neutral(hct.hue, monochrome ? 0.0 : 6.0);
  const TonalPalette neutralVariant(hct.hue, monochrome ? 0.0 : 8.0);
  const TonalPalette errorPalette(25.0, 84.0);

  auto t = [dark](const TonalPalette& p, int light, int darkTone) { return QColor(p.tone(dark ? darkTone : light)); };
  ColorScheme s;
  s.dark = dark;
  s.primary = seed;
  s.onPrimary = appChromeForegroundFor(seed);
  s.primaryContainer = t(primary, 90, 30);
  s.onPrimaryContainer = t(primary, 10, 90);
  s.inversePrimary = t(primary, 80, 40);
  s.secondary = t(secondary, 40, 80);
  s.onSecondary = t(secondary, 100, 20);
  s.secondaryContainer = t(secondary, 90, 30);
  s.onSecondaryContainer = t(secondary, 10, 90);
  s.tertiary = t(tertiary, 40, 80);
  s.onTertiary = t(tertiary, 100, 20);
  s.tertiaryContainer = t(tertiary, 90, 30);
  s.onTertiaryContainer = t(tertiary, 10, 90);
  s.error = t(errorPalette, 40, 80);
  s.onError = t(errorPalette, 100, 20);
  s.errorContainer = t(errorPalette, 90, 30);
  s.onErrorContainer = t(errorPalette, 10, 90);
  s.surface = t(neutral, 98, 6);
  s.onSurface = t(neutral, 10, 90);
  s.surfaceVariant = t(neutralVariant, 90, 30);
  s.onSurfaceVariant = t(neutralVariant, 30, 80);
  s.surfaceDim = t(neutral, 87, 6);
  s.surfaceBright = t(neutral, 98, 24);
  s.surfaceContainerLowest = t(neutral, 100, 4);
  s.surfaceContainerLow = t(neutral, 96, 10);
  s.surfaceContainer = t(neutral, 94, 12);
  s.surfaceContainerHigh = t(neutral, 92, 17);
  s.surfaceContainerHighest = t(neutral, 90, 22);
  s.inverseSurface = t(neutral, 20, 90);
  s.onInverseSurface = t(neutral, 95, 20);
  s.outline = t(neutralVariant, 50, 60);
  s.outlineVariant = t(neutralVariant, 80, 30);
  s.shadow = QColor(Qt::black);
  s.scrim = QColor(Qt::black);
  s.surfaceTint = s.primary;
  return s;
}

ThemeData createAppTheme(const QString& name) {
  QColor seed;
  for (const auto& [tableName, tableSeed] : themeSeedColors()) {
    if (tableName == name) seed = tableSeed;
  }
  const bool known = seed.isValid();
  if (!known) seed = themeSeedColors().front().second;
  const bool dark = name == kNightThemeName;

  ThemeData theme;
  theme.name = known ? name : kDefaultThemeName;
  theme.seed = seed;
  theme.scheme = ColorScheme::fromSeed(seed, dark);
  theme.appBarBackground = seed;
  theme.appBarForeground = appChromeForegroundFor(seed);
  theme.cardColor = dark ? QColor(0xFF1E1E1E) : QColor(Qt::white);
  theme.buttonBackground = seed;
  theme.buttonForeground = QColor(Qt::white);
  theme.snackBarBackground = seed;
  theme.snackBarForeground = QColor(Qt::white);
  theme.pageBackground = dark ? QColor(Qt::black) : QColor(0xFFF8F8F8);
  return theme;
}

AppTheme::AppTheme() : data_(createAppTheme(kDefaultThemeName)) {}

AppTheme& AppTheme::instance() {
  static AppTheme* theme = new AppTheme();  // lives as long as the process; QML does not own it
  return *theme;
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*) {
  AppTheme* theme = &instance();
  QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
  return theme;
}

void AppTheme::setData(ThemeData data) {
  data_ = std::move(data);
  emit changed();
}

}  // namespace pellbrook
