#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <utility>
#include <vector>

#include "ui/theme/flash_card_colors.h"
#include "ui/theme/must_study_colors.h"
#include "ui/theme/resource_hub_palette.h"
#include "ui/theme/type_scale.h"

namespace pellbrook {

// The theme table: name and seed colour, in the order the theme dialog lists them.
const std::vector<std::pair<QString, QColor>>& themeSeedColors();
QStringList themeNames();
// The name users read for a theme of the table (the stored names stay as
// they are); a name the table does not hold as it is.
QString themeDisplayName(const QString& name);
bool isThemeName(const QString& name);
// The seed of a table name; "Default"'s for any other.
QColor themeSeedOf(const QString& name);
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

// Marks told apart by their hue alone: a search result's question type, a
// past paper's kind.
enum class MarkTone { Blue, Orange, Green, Purple, Red, Teal, Grey, DeepOrange };
inline constexpr int kMarkToneCount = 8;
// How strongly a badge or tag is tinted with its mark tone, over a card.
inline constexpr double kMarkTint = 0.12;
// The feature-request statuses 0 to 4, then one for every other code.
inline constexpr int kRequestStatusCount = 6;

// A status chip: its hue, the opaque tint of it on a card that fills the
// chip, the chip's edge (transparent: none) and the label's colour before it
// is made legible on the fill (Theme.legibleOn).
struct StatusChipColors {
  QColor hue, fill, edge, label;
};

// A choice question's option as drawn: its box, the box's edge (also the
// circle of its key) and the key's letter on that circle.
struct OptionColors {
  QColor fill, edge, key;
  bool operator==(const OptionColors&) const = default;
};

// The panel under an answered choice question: its box, its edge
// (transparent: none) and the colour of its icon and heading.
struct ResultColors {
  QColor fill, edge, ink;
  bool operator==(const ResultColors&) const = default;
};

// Everything the views take from the theme: the colour scheme plus the rules
// for app bars, cards, raised buttons, snack bars and the page background,
// and the colours the views draw with. The table's colours are kept wherever
// they are legible; where one is not (a black primary on the black night page,
// white on a light seed) the nearest lightness of its hue that is stands in.
struct ThemeData {
  QString name;
  QColor seed;
  ColorScheme scheme;
  // The bars: the seed, with its text colour from the table. The title is
  // large text, so the pair reaches 3:1.
  QColor appBarBackground, appBarForeground;
  int appBarElevation = 2;
  QColor cardColor;
  int cardElevation = 1;
  int cornerRadius = 8;  // cards, raised buttons and snack bars
  QColor buttonBackground, buttonForeground;
  QColor snackBarBackground, snackBarForeground;
  int snackBarFontSize = type_scale::kBody;
  QColor pageBackground;

  // Filled controls, links, selections, progress: legible (4.5:1) on the page,
  // the cards and the surfaces, with `onAccent` legible on it.
  QColor accent, onAccent;
  QColor focusRing;
  // Status text and icons on the page and cards, and the tinted boxes of
  // right and wrong answers with their text.
  QColor success, warning, failure;
  QColor onFailure;  // text on a failure-coloured fill (a destructive action)
  QColor successContainer, onSuccessContainer, failureContainer, onFailureContainer;
  // A failure's snack bar, edged in `failure` (an information's is the accent one above).
  QColor failureSnackBackground, failureSnackForeground;
  // The shade behind modal panels.
  QColor backdrop;
  // A choice question's options: right, chosen but wrong, a right key a wrong
  // answer to a question with several left out, picked and waiting for
  // "确认答案", and any other. The question bank's green and red (amber for a
  // missed key, the accent for a pick) tint the boxes; edges and key circles
  // take those hues at a lightness that stands out from the page, with a
  // legible key on them.
  OptionColors optionRight, optionWrong, optionMissed, optionPicked, optionPlain;
  // The result panel: right, wrong, and nothing judged (recite mode).
  ResultColors resultRight, resultWrong, resultNeutral;
  // The mark tones (MarkTone order), legible on a card and on their own light
  // (12 %) tint of it, where badges and tags draw them.
  std::array<QColor, kMarkToneCount> markTones;
  // A search term found in a result's title, on a card.
  QColor searchHighlight;
  // A gold ledger's amounts, a gain and a spending: the ledger's own green
  // and orange, drawn on a card through Theme.legibleOn (as given they read
  // only 3.3:1 and 3.6:1 on white).
  QColor goldGain, goldSpend;
  // The daily leaderboard's first three ranks: gold, silver and bronze. The
  // hues fill the rank badge's tint; its number takes a legible tone of the
  // hue (the gold reads only 2.2:1 on white); the other ranks use the accent.
  QColor rankGold, rankSilver, rankBronze;
  QColor rankGoldInk, rankSilverInk, rankBronzeInk, rankOtherInk;
  // A mock exam's result: the accuracy ring on its disc, a step off the page
  // (a light grey by day, a dark one at night), with its track, its figure
  // and label; one hue per band of accuracy (80 and more, 60, 40, below),
  // each deepened until it stands out on the disc, the page and the cards.
  QColor examRingDisc, examRingTrack, examRingText, examRingSubtext;
  QColor examBandExcellent, examBandGood, examBandFair, examBandPoor;
  // The framed PDF preview (a page of HTML in the web view): its ground, the
  // title bar (also the viewer's ground until the PDF draws) with its text
  // and bottom edge; by day the frame's own light greys, at night the theme's.
  QColor pdfFramePage, pdfFrameBar, pdfFrameText, pdfFrameEdge;
  // The feature-request statuses: on the wall's cards (one set of hues for
  // every theme) and on the detail page (a night set of its own).
  std::array<StatusChipColors, kRequestStatusCount> wallStatus, detailStatus;
  // The window frame: its buttons when no colours are given, the close
  // button's hover, the hairline around the floating window and under the bar.
  QColor windowIcon, windowButton, windowButtonHover, windowCloseHover, windowCloseHoverIcon, windowBorder,
      titleBarDivider;
  // The flash-card pages.
  FlashCardColors flashCards;
  // The must-study pages.
  MustStudyColors mustStudy;
  // The help hub and its earn-gold sheet.
  ResourceHubPalette resourceHub;

  bool dark() const { return scheme.dark; }
};

// The theme of a table name; an unknown name gives the "Default" colours.
// Worked out once per process and name (see workOutAppTheme); safe from any thread.
ThemeData createAppTheme(const QString& name);
// The same, worked out afresh each time (tens of milliseconds).
ThemeData workOutAppTheme(const QString& name);
// Works out the "Default" theme and the fixed colours (which take its accent),
// so that their first readers find them ready. Safe from any thread.
void prepareDefaultThemeColors();

// Colours of fixed parts of the app that do not follow the theme: the start-up
// placeholder, the page of a page that failed to build, the gates' barriers,
// the question bank's preparation card, the forced-logout strip, the
// full-window web page and the draft paper.
struct FixedColors {
  QColor startupBackground, startupAccent, startupOnAccent;
  QColor pageErrorBackground, pageErrorText;
  QColor agreementBarrier, preparationBarrier;
  QColor preparationCard, preparationIconCircle, preparationAccent, preparationAccentText, preparationTitle,
      preparationText, preparationHint, preparationPendingStep, preparationTrack;
  QColor logoutBannerBackground, logoutBannerIcon, logoutBannerText;
  // The full-window web page: white whatever the theme, with its dark
  // toolbar, hint and mock-exam close button drawn over the web content.
  QColor webPage, webAccent, webOnAccent, webErrorIcon;
  QColor webToolbar, webToolbarLine, webOnDark, webOnDarkMuted, webOnDarkOutline, webHint, webCloseButton;
  // The draft paper: a white sheet whatever the theme (the inks are drawn on
  // it), on a grey surround until its page gives one.
  QColor draftPaper, draftSurround;
  // The image viewer: a picture on black whatever the theme, with white
  // controls and words over it.
  QColor imageViewerBackground, imageViewerForeground;
  // A mock exam's result: the answer card's tiles, right and wrong, under
  // white numbers (its accuracy ring follows the theme: ThemeData).
  QColor examTileRight, examTileWrong, examTileText;
  // The video player: the near-black of the player page itself, and its notices.
  QColor videoPlayerBackground, videoPlayerText;
  static const FixedColors& get();
};

// The update dialog's own palette, light or dark, independent of the theme.
struct UpdatePanelColors {
  QColor accent, onAccent, failure, success, surface, border, card, text, subtext;
  static UpdatePanelColors of(bool dark);
};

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
  PELLBROOK_THEME_RULE(QColor, accent)
  PELLBROOK_THEME_RULE(QColor, onAccent)
  PELLBROOK_THEME_RULE(QColor, focusRing)
  PELLBROOK_THEME_RULE(QColor, success)
  PELLBROOK_THEME_RULE(QColor, warning)
  PELLBROOK_THEME_RULE(QColor, failure)
  PELLBROOK_THEME_RULE(QColor, onFailure)
  PELLBROOK_THEME_RULE(QColor, successContainer)
  PELLBROOK_THEME_RULE(QColor, onSuccessContainer)
  PELLBROOK_THEME_RULE(QColor, failureContainer)
  PELLBROOK_THEME_RULE(QColor, onFailureContainer)
  PELLBROOK_THEME_RULE(QColor, failureSnackBackground)
  PELLBROOK_THEME_RULE(QColor, failureSnackForeground)
  PELLBROOK_THEME_RULE(QColor, backdrop)
  PELLBROOK_THEME_RULE(QColor, searchHighlight)
  PELLBROOK_THEME_RULE(QColor, examRingDisc)
  PELLBROOK_THEME_RULE(QColor, examRingTrack)
  PELLBROOK_THEME_RULE(QColor, examRingText)
  PELLBROOK_THEME_RULE(QColor, examRingSubtext)
  PELLBROOK_THEME_RULE(QColor, examBandExcellent)
  PELLBROOK_THEME_RULE(QColor, examBandGood)
  PELLBROOK_THEME_RULE(QColor, examBandFair)
  PELLBROOK_THEME_RULE(QColor, examBandPoor)
  PELLBROOK_THEME_RULE(QColor, goldGain)
  PELLBROOK_THEME_RULE(QColor, goldSpend)
  PELLBROOK_THEME_RULE(QColor, rankGold)
  PELLBROOK_THEME_RULE(QColor, rankSilver)
  PELLBROOK_THEME_RULE(QColor, rankBronze)
  PELLBROOK_THEME_RULE(QColor, rankGoldInk)
  PELLBROOK_THEME_RULE(QColor, rankSilverInk)
  PELLBROOK_THEME_RULE(QColor, rankBronzeInk)
  PELLBROOK_THEME_RULE(QColor, rankOtherInk)
  PELLBROOK_THEME_RULE(QColor, windowIcon)
  PELLBROOK_THEME_RULE(QColor, windowButton)
  PELLBROOK_THEME_RULE(QColor, windowButtonHover)
  PELLBROOK_THEME_RULE(QColor, windowCloseHover)
  PELLBROOK_THEME_RULE(QColor, windowCloseHoverIcon)
  PELLBROOK_THEME_RULE(QColor, windowBorder)
  PELLBROOK_THEME_RULE(QColor, titleBarDivider)
#undef PELLBROOK_THEME_RULE
  // The flash-card pages' colours by name (FlashCardColors::toVariantMap).
  Q_PROPERTY(QVariantMap flashCards READ flashCards NOTIFY changed)
  // The must-study pages' colours by name (MustStudyColors::toVariantMap).
  Q_PROPERTY(QVariantMap mustStudy READ mustStudy NOTIFY changed)
  // The help hub's colours by name (ResourceHubPalette::toVariantMap).
  Q_PROPERTY(QVariantMap resourceHub READ resourceHub NOTIFY changed)
#define PELLBROOK_FIXED(type, member) \
  Q_PROPERTY(type member READ member CONSTANT) \
 public: \
  static type member() { return FixedColors::get().member; } \
 private:
  // Colours of their own that do not follow the theme.
  PELLBROOK_FIXED(QColor, startupBackground)
  PELLBROOK_FIXED(QColor, startupAccent)
  PELLBROOK_FIXED(QColor, startupOnAccent)
  PELLBROOK_FIXED(QColor, pageErrorBackground)
  PELLBROOK_FIXED(QColor, pageErrorText)
  PELLBROOK_FIXED(QColor, agreementBarrier)
  PELLBROOK_FIXED(QColor, preparationBarrier)
  PELLBROOK_FIXED(QColor, preparationCard)
  PELLBROOK_FIXED(QColor, preparationIconCircle)
  PELLBROOK_FIXED(QColor, preparationAccent)
  PELLBROOK_FIXED(QColor, preparationAccentText)
  PELLBROOK_FIXED(QColor, preparationTitle)
  PELLBROOK_FIXED(QColor, preparationText)
  PELLBROOK_FIXED(QColor, preparationHint)
  PELLBROOK_FIXED(QColor, preparationPendingStep)
  PELLBROOK_FIXED(QColor, preparationTrack)
  PELLBROOK_FIXED(QColor, logoutBannerBackground)
  PELLBROOK_FIXED(QColor, logoutBannerIcon)
  PELLBROOK_FIXED(QColor, logoutBannerText)
  PELLBROOK_FIXED(QColor, videoPlayerBackground)
  PELLBROOK_FIXED(QColor, videoPlayerText)
  PELLBROOK_FIXED(QColor, examTileRight)
  PELLBROOK_FIXED(QColor, examTileWrong)
  PELLBROOK_FIXED(QColor, examTileText)
  PELLBROOK_FIXED(QColor, webPage)
  PELLBROOK_FIXED(QColor, webAccent)
  PELLBROOK_FIXED(QColor, webOnAccent)
  PELLBROOK_FIXED(QColor, webErrorIcon)
  PELLBROOK_FIXED(QColor, webToolbar)
  PELLBROOK_FIXED(QColor, webToolbarLine)
  PELLBROOK_FIXED(QColor, webOnDark)
  PELLBROOK_FIXED(QColor, webOnDarkMuted)
  PELLBROOK_FIXED(QColor, webOnDarkOutline)
  PELLBROOK_FIXED(QColor, webHint)
  PELLBROOK_FIXED(QColor, webCloseButton)
  PELLBROOK_FIXED(QColor, imageViewerBackground)
  PELLBROOK_FIXED(QColor, imageViewerForeground)
#undef PELLBROOK_FIXED
#define PELLBROOK_METRIC(member, value) \
  Q_PROPERTY(int member READ member CONSTANT) \
 public: \
  static constexpr int member() { return value; } \
 private:
  // Corner radii: badges; cards, buttons, fields and snack bars; sheets and
  // large panels; every dialog.
  PELLBROOK_METRIC(radiusSmall, 4)
  PELLBROOK_METRIC(radiusMedium, 8)
  PELLBROOK_METRIC(radiusLarge, 16)
  PELLBROOK_METRIC(radiusDialog, 16)
  // Spacing steps.
  PELLBROOK_METRIC(spacingTiny, 4)
  PELLBROOK_METRIC(spacingSmall, 8)
  PELLBROOK_METRIC(spacingMedium, 12)
  PELLBROOK_METRIC(spacingLarge, 16)
  PELLBROOK_METRIC(spacingXLarge, 24)
  PELLBROOK_METRIC(spacingXXLarge, 32)
  // The widest a column of reading content (questions, lists) and a form grow
  // on wide windows; the frame and the bars still span the window.
  PELLBROOK_METRIC(readingWidth, 760)
  PELLBROOK_METRIC(formWidth, 520)
  // The keyboard focus mark: its stroke and its gap to the control.
  PELLBROOK_METRIC(focusRingWidth, 2)
  PELLBROOK_METRIC(focusRingGap, 2)
  // The type scale (ui/theme/type_scale.h): text sizes in pixels, smallest first.
  PELLBROOK_METRIC(fontSizeTiny, type_scale::kTiny)
  PELLBROOK_METRIC(fontSizeCaption, type_scale::kCaption)
  PELLBROOK_METRIC(fontSizeSmall, type_scale::kSmall)
  PELLBROOK_METRIC(fontSizeBody, type_scale::kBody)
  PELLBROOK_METRIC(fontSizeBodyLarge, type_scale::kBodyLarge)
  PELLBROOK_METRIC(fontSizeSubtitle, type_scale::kSubtitle)
  PELLBROOK_METRIC(fontSizeTitle, type_scale::kTitle)
  PELLBROOK_METRIC(fontSizeTitleLarge, type_scale::kTitleLarge)
  PELLBROOK_METRIC(fontSizeHeading, type_scale::kHeading)
  PELLBROOK_METRIC(fontSizeHeadingLarge, type_scale::kHeadingLarge)
  PELLBROOK_METRIC(fontSizeDisplaySmall, type_scale::kDisplaySmall)
  PELLBROOK_METRIC(fontSizeDisplay, type_scale::kDisplay)
  PELLBROOK_METRIC(fontSizeDisplayLarge, type_scale::kDisplayLarge)
#undef PELLBROOK_METRIC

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
  Q_INVOKABLE QColor seedOf(const QString& name) const { return themeSeedOf(name); }
  // What users read for a theme's name.
  Q_INVOKABLE QString displayNameOf(const QString& name) const { return themeDisplayName(name); }

  // `color` as near as may be, but legible on `background` by `minimum`
  // (4.5 for text, 3 for icons and boundaries): for colours that come with data.
  Q_INVOKABLE QColor legibleOn(const QColor& color, const QColor& background, double minimum = 4.5) const;
  // `color` at `alpha` (0..1): tints and hovers made from a theme colour.
  Q_INVOKABLE QColor withAlpha(const QColor& color, double alpha) const;
  // `color` at `alpha` composited over `ground`: an opaque tint to measure text against.
  Q_INVOKABLE QColor tinted(const QColor& color, double alpha, const QColor& ground) const;
  // The colour of a MarkTone (given as its number), as badges and tags draw it
  // on a tint of `markTint` of it.
  Q_INVOKABLE QColor markTone(int tone) const;
  // A feature-request status chip ({hue, fill, edge, bordered, label}); `onDetail`: the
  // detail page's. A code without a name takes the last set.
  Q_INVOKABLE QVariantMap requestStatusChip(int status, bool onDetail) const;
  Q_PROPERTY(double markTint READ markTint CONSTANT)
  static constexpr double markTint() { return kMarkTint; }

  // The update dialog's own palette ("accent", "onAccent", "failure", ...).
  Q_INVOKABLE QVariantMap updatePanelColors(bool dark) const;
  QVariantMap flashCards() const { return data_.flashCards.toVariantMap(); }
  QVariantMap mustStudy() const { return data_.mustStudy.toVariantMap(); }
  QVariantMap resourceHub() const { return data_.resourceHub.toVariantMap(); }

  // A readable foreground for any bar colour (the WCAG rule above).
  Q_INVOKABLE QColor chromeForegroundFor(const QColor& background) const {
    return appChromeForegroundFor(background);
  }

 signals:
  void changed();

 private:
  AppTheme();
  ThemeData data_;

  // legibleOn's answers: list rows ask for the same few pairs again and again,
  // and a colour that misses its contrast takes about half a millisecond to fit.
  // Only QML asks, on the UI thread, so they need no lock.
  struct LegibleQuestion {
    quint64 color = 0;
    quint64 background = 0;
    double minimum = 0;
    bool operator==(const LegibleQuestion&) const = default;
    friend size_t qHash(const LegibleQuestion& q, size_t seed = 0) {
      return qHashMulti(seed, q.color, q.background, q.minimum);
    }
  };
  static constexpr qsizetype kLegibleAnswersKept = 256;
  mutable QHash<LegibleQuestion, QColor> legibleAnswers_;
};

}  // namespace pellbrook
