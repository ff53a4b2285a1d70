#include "ui/theme/app_theme.h"

#include <QHash>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "ui/theme/contrast.h"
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

QString themeDisplayName(const QString& name) {
  static const QHash<QString, QString> shown{
      {QStringLiteral("Default"), QStringLiteral("默认")},   {QStringLiteral("夜间"), QStringLiteral("夜间")},
      {QStringLiteral("Red"), QStringLiteral("红色")},       {QStringLiteral("Pink"), QStringLiteral("粉色")},
      {QStringLiteral("Purple"), QStringLiteral("紫色")},    {QStringLiteral("DeepPurple"), QStringLiteral("深紫")},
      {QStringLiteral("Indigo"), QStringLiteral("靛蓝")},    {QStringLiteral("Blue"), QStringLiteral("蓝色")},
      {QStringLiteral("LightBlue"), QStringLiteral("浅蓝")}, {QStringLiteral("Cyan"), QStringLiteral("青色")},
      {QStringLiteral("Teal"), QStringLiteral("蓝绿")},      {QStringLiteral("Green"), QStringLiteral("绿色")},
      {QStringLiteral("LightGreen"), QStringLiteral("浅绿")}, {QStringLiteral("Lime"), QStringLiteral("青柠")},
      {QStringLiteral("Yellow"), QStringLiteral("黄色")},    {QStringLiteral("Amber"), QStringLiteral("琥珀")},
      {QStringLiteral("Orange"), QStringLiteral("橙色")},    {QStringLiteral("DeepOrange"), QStringLiteral("深橙")},
      {QStringLiteral("Brown"), QStringLiteral("棕色")},     {QStringLiteral("Grey"), QStringLiteral("灰色")},
      {QStringLiteral("BlueGrey"), QStringLiteral("蓝灰")},
  };
  return shown.value(name, name);
}

namespace {

// Where `name` stands in the table; none for a name it does not hold.
std::optional<size_t> themeTableIndex(const QString& name) {
  const auto& table = themeSeedColors();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].first == name) return i;
  }
  return std::nullopt;
}

// The table's entry of `name`; the first ("Default") for any other name.
const std::pair<QString, QColor>& themeEntryOf(const QString& name) {
  return themeSeedColors()[themeTableIndex(name).value_or(0)];
}

}  // namespace

QColor themeSeedOf(const QString& name) { return themeEntryOf(name).second; }

bool isThemeName(const QString& name) { return themeTableIndex(name).has_value(); }

bool isLightColor(const QColor& color) {
  const double l = relativeLuminance(color);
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
  // Card borders are drawn in it, and a card's fill barely differs from the
  // page: its tone keeps 3:1 against the page and the cards in both modes.
  s.outlineVariant = t(neutralVariant, 58, 46);
  s.shadow = QColor(Qt::black);
  s.scrim = QColor(Qt::black);
  s.surfaceTint = s.primary;
  return s;
}

namespace {

QColor withAlphaF(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The chrome text colour that is dark where the table's is not white.
const QColor kChromeDark(0xFF172033);

// A box tinted with `fill` on `ground`, edged in `hue` at a lightness that
// stands out from the ground and from the box, with the key's letter legible
// on the edge colour: white on a light page; on a dark one (where an edge
// light enough to stand out leaves white too faint) white or dark text.
OptionColors markedOption(const QColor& fill, const QColor& hue, const QColor& ground, bool dark) {
  const QList<QColor> keys = dark ? QList<QColor>{QColor(Qt::white), kChromeDark} : QList<QColor>{QColor(Qt::white)};
  const FilledColors edge = fitFill(hue, {ground, composite(fill, ground)}, kControlContrast, keys, kTextContrast);
  return {fill, edge.fill, edge.on};
}

// A result panel of `fill` on `ground`, its heading and icon in `hue` made legible on it.
ResultColors resultPanel(const QColor& fill, const QColor& edge, const QColor& hue, const QColor& ground) {
  return {fill, edge, fitContrast(hue, {composite(fill, ground)}, kTextContrast)};
}

// `hue` legible on `card` and on its own light tint of the card (badges and tags).
QColor legibleOnOwnTint(const QColor& hue, const QColor& card, double tint) {
  QColor tone = fitContrast(hue, {card}, kTextContrast);
  for (int pass = 0; pass < 4; ++pass) {
    const QColor tinted = composite(withAlphaF(tone, tint), card);
    if (contrastRatio(tone, tinted) >= kTextContrast) break;
    tone = fitContrast(tone, {tinted, card}, kTextContrast);
  }
  return tone;
}

}  // namespace

ThemeData workOutAppTheme(const QString& name) {
  const auto& [tableName, seed] = themeEntryOf(name);
  const bool dark = tableName == kNightThemeName;

  ThemeData theme;
  theme.name = tableName;
  theme.seed = seed;
  theme.scheme = ColorScheme::fromSeed(seed, dark);
  theme.cardColor = dark ? QColor(0xFF1E1E1E) : QColor(Qt::white);
  theme.pageBackground = dark ? QColor(Qt::black) : QColor(0xFFF8F8F8);
  const ColorScheme& s = theme.scheme;
  // Everything content sits on: the page, cards and the surface tones of fields and bars.
  const QList<QColor> grounds = {theme.pageBackground, theme.cardColor, s.surface, s.surfaceContainerLowest,
                                 s.surfaceContainerLow, s.surfaceContainer};

  theme.appBarForeground = appChromeForegroundFor(seed);
  theme.appBarBackground = fitContrast(seed, {theme.appBarForeground}, kLargeTextContrast);

  // Black has no hue to lighten: the night theme's controls take the app's own
  // blue (the "Default" seed) where the black primary would vanish.
  const QColor accentSeed = dark && material::Hct::fromArgb(seed.rgb()).chroma < 5.0
                                ? themeSeedColors().front().second
                                : seed;
  const FilledColors accent =
      fitFill(accentSeed, grounds, kTextContrast, {QColor(Qt::white), kChromeDark}, kTextContrast);
  theme.accent = accent.fill;
  theme.onAccent = accent.on;
  theme.focusRing = theme.accent;
  theme.buttonBackground = theme.accent;
  theme.buttonForeground = theme.onAccent;
  theme.snackBarBackground = theme.accent;
  theme.snackBarForeground = theme.onAccent;

  theme.success = fitContrast(dark ? QColor(0xFF81C784) : QColor(0xFF218447), grounds, kTextContrast);
  theme.warning = fitContrast(dark ? QColor(0xFFFFB74D) : QColor(0xFFE58A00), grounds, kTextContrast);
  theme.failure = fitContrast(s.error, grounds, kTextContrast);
  theme.onFailure = contrastRatio(Qt::white, theme.failure) >= kTextContrast ? QColor(Qt::white) : s.onError;
  theme.successContainer = dark ? QColor(0xFF1F3D27) : QColor(0xFFE7F6EC);
  theme.onSuccessContainer = fitContrast(theme.success, {theme.successContainer}, kTextContrast);
  theme.failureContainer = dark ? QColor(0xFF4A2323) : QColor(0xFFFCEAEA);
  theme.onFailureContainer = fitContrast(theme.failure, {theme.failureContainer}, kTextContrast);
  // A failure's snack bar is the pale (night: deep) error tone with a
  // failure-coloured edge, far in lightness from the accent of an information's.
  theme.failureSnackBackground = s.errorContainer;
  theme.failureSnackForeground = fitContrast(s.onErrorContainer, {s.errorContainer}, kTextContrast);
  theme.backdrop = withAlphaF(Qt::black, dark ? 0.7 : 0.54);

  // The options lie on the practice screen's body.
  const QColor optionGround = s.surfaceContainerLowest;
  const QColor green = dark ? QColor(0xFF4A8B4A) : QColor(0xFF4CAF50);
  const QColor red = dark ? QColor(0xFF8B3A3A) : QColor(0xFFF44336);
  const QColor rightTint = dark ? QColor(0xFF1F3D1F) : withAlphaF(green, 0.1);
  const QColor wrongTint = dark ? QColor(0xFF3D1F1F) : withAlphaF(red, 0.1);
  // Amber: neither the green of a key given nor the red of a wrong one.
  const QColor amber = dark ? QColor(0xFFB8860B) : QColor(0xFFFF9800);
  const QColor missedTint = dark ? QColor(0xFF3D311F) : withAlphaF(amber, 0.1);
  // The night theme's accent is drawn on black; a pick takes a blue of its own there.
  const QColor pick = dark ? QColor(0xFF42A5F5) : theme.accent;
  theme.optionRight = markedOption(rightTint, green, optionGround, dark);
  theme.optionWrong = markedOption(wrongTint, red, optionGround, dark);
  theme.optionMissed = markedOption(missedTint, amber, optionGround, dark);
  theme.optionPicked = markedOption(withAlphaF(pick, dark ? 0.2 : 0.1), pick, optionGround, dark);
  theme.optionPlain = dark ? OptionColors{theme.cardColor, QColor(0xFF616161), QColor(0xFFE0E0E0)}
                           : OptionColors{theme.cardColor, QColor(0xFFE0E0E0), QColor(0xFF212121)};
  const QColor none(Qt::transparent);
  theme.resultRight = resultPanel(rightTint, dark ? green : none, dark ? QColor(0xFF81C784) : green, optionGround);
  theme.resultWrong = resultPanel(wrongTint, dark ? red : none, dark ? QColor(0xFFEF9A9A) : red, optionGround);
  theme.resultNeutral = dark ? resultPanel(withAlphaF(QColor(0xFF424242), 0.5), QColor(0xFF757575),
                                           QColor(0xFFE0E0E0), optionGround)
                             : resultPanel(withAlphaF(theme.accent, 0.1), none, theme.accent, optionGround);

  // The Material blue, orange, green, purple, red, teal, grey and deep orange;
  // deeper shades at night.
  static constexpr std::array<QRgb, kMarkToneCount> kLightMarks = {0xFF2196F3, 0xFFFF9800, 0xFF4CAF50, 0xFF9C27B0,
                                                                  0xFFF44336, 0xFF009688, 0xFF9E9E9E, 0xFFFF5722};
  static constexpr std::array<QRgb, kMarkToneCount> kDarkMarks = {0xFF4A6B8B, 0xFF8B6B3A, 0xFF4A8B4A, 0xFF6B4A8B,
                                                                 0xFF8B3A3A, 0xFF4A8B8B, 0xFF616161, 0xFF8B4A3A};
  for (int i = 0; i < kMarkToneCount; ++i) {
    theme.markTones[i] = legibleOnOwnTint(QColor::fromRgba(dark ? kDarkMarks[i] : kLightMarks[i]), theme.cardColor,
                                          kMarkTint);
  }
  // Amber, grey, blue, green and red, then grey for a code without a name.
  static constexpr std::array<QRgb, kRequestStatusCount> kStatusHues = {0xFFFAAD14, 0xFF999999, 0xFF1890FF,
                                                                       0xFF52C41A, 0xFFF5222D, 0xFF999999};
  static constexpr std::array<QRgb, kRequestStatusCount> kNightStatusHues = {0xFFB8860B, 0xFF757575, 0xFF4A8B8B,
                                                                            0xFF4A8B4A, 0xFF8B3A3A, 0xFF757575};
  for (int i = 0; i < kRequestStatusCount; ++i) {
    const QColor hue = QColor::fromRgba(kStatusHues[i]);
    theme.wallStatus[i] = {hue, composite(withAlphaF(hue, 0.2), theme.cardColor), QColor(Qt::transparent), hue};
    if (dark) {
      const QColor night = QColor::fromRgba(kNightStatusHues[i]);
      theme.detailStatus[i] = {night, composite(withAlphaF(night, 0.25), theme.cardColor),
                               composite(withAlphaF(night, 0.4), theme.cardColor), QColor(0xFFE0E0E0)};
    } else {
      theme.detailStatus[i] = theme.wallStatus[i];
    }
  }
  theme.examRingDisc = dark ? s.surfaceContainerHigh : QColor(0xFFF5F5F5);
  theme.examRingTrack = dark ? s.outlineVariant : QColor(0xFFE0E0E0);
  theme.examRingText = fitContrast(dark ? s.onSurface : QColor(0xFF212121), {theme.examRingDisc}, kTextContrast);
  theme.examRingSubtext =
      fitContrast(dark ? s.onSurfaceVariant : QColor(0xFF757575), {theme.examRingDisc}, kTextContrast);
  const QList<QColor> ringGrounds = {theme.examRingDisc, theme.pageBackground, theme.cardColor};
  theme.examBandExcellent = fitContrast(QColor(0xFF66BB6A), ringGrounds, kControlContrast);
  theme.examBandGood = fitContrast(QColor(0xFF42A5F5), ringGrounds, kControlContrast);
  theme.examBandFair = fitContrast(QColor(0xFFFFA726), ringGrounds, kControlContrast);
  theme.examBandPoor = fitContrast(QColor(0xFFEF5350), ringGrounds, kControlContrast);
  theme.pdfFramePage = dark ? theme.pageBackground : QColor(0xFFF5F7FB);
  theme.pdfFrameBar = dark ? theme.cardColor : QColor(Qt::white);
  theme.pdfFrameText = dark ? s.onSurface : QColor(0xFF1F2937);
  theme.pdfFrameEdge = dark ? s.outlineVariant : QColor(0xFFE5E7EB);
  theme.searchHighlight = fitContrast(dark ? QColor(0xFFB8860B) : QColor(0xFFD4A017), {theme.cardColor}, kTextContrast);
  theme.goldGain = QColor(0xFF16A34A);
  theme.goldSpend = QColor(0xFFEA580C);
  theme.rankGold = QColor(0xFFE0A31A);
  theme.rankSilver = QColor(0xFF7B8AA0);
  theme.rankBronze = QColor(0xFFB86A43);
  // A rank's number: the hue made legible on the hue's own tint of a card.
  const auto rankInk = [&theme](const QColor& hue) {
    return fitContrast(hue, {composite(withAlphaF(hue, kMarkTint), theme.cardColor)}, kTextContrast);
  };
  theme.rankGoldInk = rankInk(theme.rankGold);
  theme.rankSilverInk = rankInk(theme.rankSilver);
  theme.rankBronzeInk = rankInk(theme.rankBronze);
  theme.rankOtherInk = rankInk(theme.accent);

  theme.windowIcon = dark ? QColor(0xFFF1F5F9) : QColor(0xFF334155);
  theme.windowButton = dark ? withAlphaF(Qt::black, 0.18) : withAlphaF(Qt::white, 0.72);
  theme.windowButtonHover = dark ? withAlphaF(Qt::white, 0.16) : withAlphaF(QColor(0xFFCBD5E1), 0.72);
  theme.windowCloseHover = withAlphaF(QColor(0xFFE51C23), 0.8);
  theme.windowCloseHoverIcon = QColor(Qt::white);
  theme.windowBorder = dark ? withAlphaF(Qt::white, 0.14) : withAlphaF(Qt::black, 0.18);
  theme.titleBarDivider = withAlphaF(Qt::white, 0.08);
  theme.flashCards = FlashCardColors::of(dark, theme.cardColor);
  theme.mustStudy = MustStudyColors::of(dark);
  theme.resourceHub = ResourceHubPalette::fromTheme(theme);
  return theme;
}

// Working a theme out takes tens of milliseconds (each colour is searched for
// along its tones until it is legible), and a theme's colours never change: each
// is worked out once per process. A thread asking for a theme that another is
// still working out waits for it rather than doing it again. Only the themes
// asked for take memory (some 4 KB each; a session uses one or two of 21).
ThemeData createAppTheme(const QString& name) {
  const auto& table = themeSeedColors();
  static std::vector<std::once_flag> workedOut(table.size());
  static std::vector<std::unique_ptr<const ThemeData>> themes(table.size());
  const size_t i = themeTableIndex(name).value_or(0);
  std::call_once(workedOut[i],
                 [&] { themes[i] = std::make_unique<const ThemeData>(workOutAppTheme(table[i].first)); });
  return *themes[i];
}

void prepareDefaultThemeColors() { FixedColors::get(); }

const FixedColors& FixedColors::get() {
  static const FixedColors colors = [] {
    FixedColors c;
    c.startupBackground = QColor(0xFFF7F3EF);
    c.startupAccent = QColor(0xFF6750A4);
    c.startupOnAccent = QColor(Qt::white);
    c.pageErrorBackground = QColor(0xFFF5F5F5);
    c.pageErrorText = QColor(0xFF616161);
    c.agreementBarrier = QColor::fromRgba(0x99000000);
    c.preparationBarrier = QColor::fromRgba(0x660F172A);
    // The preparation card is white whatever the theme.
    c.preparationCard = QColor(Qt::white);
    c.preparationIconCircle = QColor(0xFFEAF4FF);
    c.preparationTrack = QColor(0xFFE8EDF3);
    c.preparationAccent =
        fitContrast(QColor(0xFF3296FA), {c.preparationCard, c.preparationIconCircle, c.preparationTrack}, kControlContrast);
    c.preparationAccentText = fitContrast(QColor(0xFF3296FA), {c.preparationCard}, kTextContrast);
    c.preparationTitle = QColor(0xFF172033);
    c.preparationText = fitContrast(QColor(0xFF718096), {c.preparationCard}, kTextContrast);
    c.preparationHint = fitContrast(QColor(0xFF94A3B8), {c.preparationCard}, kTextContrast);
    c.preparationPendingStep = fitContrast(QColor(0xFFD6DEE8), {c.preparationCard}, kControlContrast);
    c.logoutBannerBackground = QColor(0xFFFFE0B2);
    c.logoutBannerIcon = fitContrast(QColor(0xFFEF6C00), {c.logoutBannerBackground}, kControlContrast);
    c.logoutBannerText = fitContrast(QColor(0xFFE65100), {c.logoutBannerBackground}, kTextContrast);
    c.webPage = QColor(Qt::white);
    const ThemeData light = createAppTheme(kDefaultThemeName);
    c.webAccent = light.accent;
    c.webOnAccent = light.onAccent;
    c.webErrorIcon = fitContrast(QColor(0xFF9E9E9E), {c.webPage}, kControlContrast);
    c.webToolbar = QColor::fromRgba(0xE6111827);
    c.webToolbarLine = withAlphaF(Qt::white, 0.2);
    c.webOnDark = QColor(Qt::white);
    c.webOnDarkMuted = withAlphaF(Qt::white, 0.8);
    c.webOnDarkOutline = withAlphaF(Qt::white, 0.6);
    c.webHint = QColor::fromRgba(0xCC1F2937);
    c.webCloseButton = QColor(0xFF1E3A8A);
    c.imageViewerBackground = QColor(Qt::black);
    c.imageViewerForeground = QColor(Qt::white);
    c.videoPlayerBackground = QColor(0xFF05070B);
    c.videoPlayerText = QColor(0xFFD8DEE9);
    c.draftPaper = QColor(Qt::white);
    c.draftSurround = QColor(0xFFE0E0E0);
    c.examTileText = QColor(Qt::white);
    c.examTileRight = fitContrast(QColor(0xFF66BB6A), {c.examTileText}, kTextContrast);
    c.examTileWrong = fitContrast(QColor(0xFFEF5350), {c.examTileText}, kTextContrast);
    return c;
  }();
  return colors;
}

UpdatePanelColors UpdatePanelColors::of(bool dark) {
  UpdatePanelColors c;
  c.surface = dark ? QColor(0xFF292B30) : QColor(Qt::white);
  c.card = dark ? QColor(0xFF32353B) : QColor(0xFFF5F7FB);
  c.border = dark ? QColor(0xFF3D4047) : QColor(0xFFE1E4EA);
  c.text = dark ? QColor(0xFFF1F2F5) : QColor(0xFF1B1D22);
  c.subtext = dark ? QColor(0xFFB4B8C2) : QColor(0xFF5B606B);
  const QList<QColor> grounds = {c.surface, c.card};
  const FilledColors accent = fitFill(dark ? QColor(0xFF6993FF) : QColor(0xFF2F6BFF), grounds, kTextContrast,
                                      {QColor(Qt::white), c.text, QColor(0xFF1B1D22)}, kTextContrast);
  c.accent = accent.fill;
  c.onAccent = accent.on;
  c.failure = fitContrast(dark ? QColor(0xFFFF8C83) : QColor(0xFFC4433C), grounds, kTextContrast);
  c.success = fitContrast(dark ? QColor(0xFF4BC785) : QColor(0xFF298A50), grounds, kTextContrast);
  return c;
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

QColor AppTheme::legibleOn(const QColor& color, const QColor& background, double minimum) const {
  // An RGB colour is all in its 64-bit value; others (rare from QML) are worked out each time.
  if (color.spec() != QColor::Rgb || background.spec() != QColor::Rgb) return fitContrast(color, {background}, minimum);
  const LegibleQuestion question{color.rgba64(), background.rgba64(), minimum};
  if (const auto kept = legibleAnswers_.constFind(question); kept != legibleAnswers_.constEnd()) return *kept;
  if (legibleAnswers_.size() >= kLegibleAnswersKept) legibleAnswers_.clear();
  const QColor answer = fitContrast(color, {background}, minimum);
  legibleAnswers_.insert(question, answer);
  return answer;
}

QColor AppTheme::withAlpha(const QColor& color, double alpha) const { return withAlphaF(color, alpha); }

QColor AppTheme::tinted(const QColor& color, double alpha, const QColor& ground) const {
  return resource_hub_contrast::over(color, alpha, ground);
}

QColor AppTheme::markTone(int tone) const {
  if (tone < 0 || tone >= kMarkToneCount) tone = static_cast<int>(MarkTone::Grey);
  return data_.markTones[tone];
}

QVariantMap AppTheme::requestStatusChip(int status, bool onDetail) const {
  if (status < 0 || status >= kRequestStatusCount) status = kRequestStatusCount - 1;
  const StatusChipColors& c = onDetail ? data_.detailStatus[status] : data_.wallStatus[status];
  return {{QStringLiteral("hue"), c.hue},
          {QStringLiteral("fill"), c.fill},
          {QStringLiteral("edge"), c.edge},
          {QStringLiteral("bordered"), c.edge.alpha() > 0},
          {QStringLiteral("label"), c.label}};
}

QVariantMap AppTheme::updatePanelColors(bool dark) const {
  const UpdatePanelColors c = UpdatePanelColors::of(dark);
  return {{QStringLiteral("accent"), c.accent},   {QStringLiteral("onAccent"), c.onAccent},
          {QStringLiteral("failure"), c.failure}, {QStringLiteral("success"), c.success},
          {QStringLiteral("surface"), c.surface}, {QStringLiteral("border"), c.border},
          {QStringLiteral("card"), c.card},       {QStringLiteral("text"), c.text},
          {QStringLiteral("subtext"), c.subtext}};
}

void AppTheme::setData(ThemeData data) {
  data_ = std::move(data);
  emit changed();
}

}  // namespace pellbrook
