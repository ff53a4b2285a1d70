/*
 * Lists the colour combinations the interface draws, each with a name, a foreground, a ground and
 * the contrast it must reach. Nothing is compared with its minimum here; the lists are returned
 * for the caller to measure. themeContrastPairs covers the colours of a given theme,
 * fixedContrastPairs those that need no theme. Translucent grounds are flattened with composite
 * first, and a foreground that a page adjusts before drawing is adjusted the same way here. A new
 * colour, or a new ground for an old one, is covered only once its pair is added.
 */
#include "ui/theme/theme_contrast.h"

#include <tuple>

#include "ui/theme/contrast.h"

namespace pellbrook {
namespace {

// Works on its own copy, so the theme's colour is untouched. The new alpha replaces the old one
// and is not multiplied with it.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

// The name is borrowed and not copied, so it must outlive the list; string literals do. It is read
// as Latin-1.
struct Ground {
  const char* name;
  QColor color;
};

// Adds one pair per ground and builds its name from both parts, as in "text on page". An empty
// list of grounds adds nothing.
void onEach(QList<ContrastPair>& pairs, const QString& what, const QColor& foreground,
            const QList<Ground>& grounds, double minimum) {
  for (const Ground& g : grounds) {
    pairs.append({what + QStringLiteral(" on ") + QLatin1String(g.name), foreground, g.color, minimum});
  }
}

}  // namespace

// Expects a finished theme and reads it without changing it. Pairs come out in the order written,
// and the names are what tells them apart in a result. The softened body text is handed over with
// its alpha still in it, so whoever measures that pair has to blend it over the ground.
QList<ContrastPair> themeContrastPairs(const ThemeData& t) {
  const ColorScheme& s = t.scheme;
  // What text and controls stand on: the page, the cards, and the surface
  // tones of fields, bars, sheets and list rows.
  const QList<Ground> grounds = {{"page", t.pageBackground},
                                 {"card", t.cardColor},
                                 {"surface", s.surface},
                                 {"surfaceContainerLowest", s.surfaceContainerLowest},
                                 {"surfaceContainerLow", s.surfaceContainerLow},
                                 {"surfaceContainer", s.surfaceContainer}};
  // A copy, so grounds keeps its six entries and raised has eight. Which of the two lists a colour
  // gets below states where it may be used.
  QList<Ground> raised = grounds;
  raised.append({"surfaceContainerHigh", s.surfaceContainerHigh});
  raised.append({"surfaceContainerHighest", s.surfaceContainerHighest});

  QList<ContrastPair> pairs;
  // Body text, secondary text and the focus ring may stand on all eight tones. Accent text is
  // promised only for the first six, so putting a link on the two highest tones would need a wider
  // list here.
  onEach(pairs, QStringLiteral("text"), s.onSurface, raised, kTextContrast);
  onEach(pairs, QStringLiteral("secondary text"), s.onSurfaceVariant, raised, kTextContrast);
  onEach(pairs, QStringLiteral("accent text and links"), t.accent, grounds, kTextContrast);
  // The agreement dialog's body: the text colour at 70 %.
  onEach(pairs, QStringLiteral("softened body text"), QColor::fromRgbF(s.onSurface.redF(), s.onSurface.greenF(),
                                                                     s.onSurface.blueF(), 0.7),
         grounds, kTextContrast);
  onEach(pairs, QStringLiteral("focus ring"), t.focusRing, raised, kControlContrast);
  // Outlines are lines and not text, so they are held to the control minimum, on the six common
  // grounds.
  onEach(pairs, QStringLiteral("field and button outline"), s.outline, grounds, kControlContrast);
  // A card's edge is what sets it apart: its fill is barely apart from the page.
  onEach(pairs, QStringLiteral("card border"), s.outlineVariant, {{"page", t.pageBackground}, {"card", t.cardColor}},
         kControlContrast);
  // Success, warning and failure are listed here as text. Success and failure return further down
  // as fills and pill colours, so changing one of them affects several pairs at once.
  onEach(pairs, QStringLiteral("success text"), t.success, grounds, kTextContrast);
  onEach(pairs, QStringLiteral("warning text"), t.warning, grounds, kTextContrast);
  onEach(pairs, QStringLiteral("failure text"), t.failure, grounds, kTextContrast);
  // A filled control needs two pairs: its label on the fill here, and the fill against the page
  // further down. A lighter or darker accent can help one and hurt the other.
  pairs.append({QStringLiteral("filled control label"), t.onAccent, t.accent, kTextContrast});
  pairs.append({QStringLiteral("PDF preview title"), t.pdfFrameText, t.pdfFrameBar, kTextContrast});
  // A mock exam's accuracy ring: its figures read on its disc, each band's
  // arc stands out on the disc and on the page.
  pairs.append({QStringLiteral("exam result accuracy"), t.examRingText, t.examRingDisc, kTextContrast});
  pairs.append({QStringLiteral("exam result accuracy label"), t.examRingSubtext, t.examRingDisc, kTextContrast});
  // All entries of such a braced list must have the same type, here a pair of const char* and
  // QColor, or the loop does not compile. Each band adds two pairs, one for the disc and one for
  // the page.
  for (const auto& [band, hue] : {std::pair{"80 and more", t.examBandExcellent}, std::pair{"60 to 80", t.examBandGood},
                                  std::pair{"40 to 60", t.examBandFair}, std::pair{"below 40", t.examBandPoor}}) {
    onEach(pairs, QStringLiteral("exam ring ") + QLatin1String(band), hue,
           {{"disc", t.examRingDisc}, {"page", t.pageBackground}}, kControlContrast);
  }
  // The same failure colour is a fill here and text above, so it has to differ enough both from
  // its label and from the page tones.
  pairs.append({QStringLiteral("destructive button label"), t.onFailure, t.failure, kTextContrast});
  pairs.append({QStringLiteral("raised button label"), t.buttonForeground, t.buttonBackground, kTextContrast});
  pairs.append({QStringLiteral("filled control on page"), t.accent, t.pageBackground, kControlContrast});
  // The track is one of the two tones left out of the accent's text grounds. As a progress bar the
  // accent needs only the control minimum on it.
  pairs.append({QStringLiteral("progress on its track"), t.accent, s.surfaceContainerHighest, kControlContrast});
  // Bar titles are large text (20 px bold); the window buttons are icons.
  pairs.append({QStringLiteral("app bar title"), t.appBarForeground, t.appBarBackground, kLargeTextContrast});
  pairs.append({QStringLiteral("information snack bar"), t.snackBarForeground, t.snackBarBackground, kTextContrast});
  // The bar is covered twice: its text on its fill here, and the failure colour as its edge
  // against the page in the next pair.
  pairs.append({QStringLiteral("failure snack bar"), t.failureSnackForeground, t.failureSnackBackground,
                kTextContrast});
  pairs.append({QStringLiteral("failure snack bar edge on page"), t.failure, t.pageBackground, kControlContrast});
  pairs.append({QStringLiteral("right answer"), t.onSuccessContainer, t.successContainer, kTextContrast});
  pairs.append({QStringLiteral("wrong answer"), t.onFailureContainer, t.failureContainer, kTextContrast});
  pairs.append({QStringLiteral("primary container"), s.onPrimaryContainer, s.primaryContainer, kTextContrast});
  pairs.append({QStringLiteral("tertiary container (an answer not yet uploaded)"), s.onTertiaryContainer,
                s.tertiaryContainer, kTextContrast});
  // The tertiary colour is listed as a mark only. Using it for text on a card would need a pair
  // with the text minimum.
  pairs.append({QStringLiteral("tertiary mark on a card"), s.tertiary, t.cardColor, kControlContrast});
  pairs.append({QStringLiteral("secondary container"), s.onSecondaryContainer, s.secondaryContainer,
                kTextContrast});
  // The hover fill may be translucent, so it is flattened over the app bar to get the colour
  // actually seen behind the icon. The window button in the next pair is flattened over the page
  // instead.
  pairs.append({QStringLiteral("close button icon under the pointer"), t.windowCloseHoverIcon,
                composite(t.windowCloseHover, t.appBarBackground), kControlContrast});
  pairs.append({QStringLiteral("window button icon"), t.windowIcon, composite(t.windowButton, t.pageBackground),
                kControlContrast});
  // Status pills: the label on an 8 % tint of its own colour on a card.
  for (const auto& [what, color] : {std::pair{"success", t.success}, std::pair{"failure", t.failure},
                                    std::pair{"accent", t.accent}, std::pair{"secondary", s.onSurfaceVariant}}) {
    // The ground is made from the foreground, so changing the colour shifts both sides of the
    // pair. A colour that passes on the bare card can still fail on its own pill.
    pairs.append({QStringLiteral("%1 status pill").arg(QLatin1String(what)), color,
                  composite(withAlpha(color, 0.08), t.cardColor), kTextContrast});
  }
  // The roles are swapped compared with the right answer above: the container colour is the text
  // here and the success colour its ground.
  pairs.append({QStringLiteral("right option key"), t.successContainer, t.success, kTextContrast});

  // A choice question's options on the practice screen's body: the edges and
  // key circles of a marked option stand out from the body and from its box,
  // the key is legible on its circle, the option's text on its box.
  const QColor body = s.surfaceContainerLowest;
  // Four pairs for each marked option. The box fill is flattened over the body before use, and the
  // key is measured on the edge colour because its circle is painted with that.
  for (const auto& [what, o] : {std::pair{"right option", t.optionRight}, std::pair{"wrong option", t.optionWrong},
                                std::pair{"missed option", t.optionMissed}, std::pair{"picked option", t.optionPicked}}) {
    const QString name = QLatin1String(what);
    pairs.append({name + QStringLiteral(" edge on the body"), o.edge, body, kControlContrast});
    pairs.append({name + QStringLiteral(" edge on its box"), o.edge, composite(o.fill, body), kControlContrast});
    pairs.append({name + QStringLiteral(" key"), o.key, o.edge, kTextContrast});
    pairs.append({name + QStringLiteral(" text"), s.onSurface, composite(o.fill, body), kTextContrast});
  }
  // An unmarked option has no pairs for its edge against body or box. Its edge colour counts only
  // as the ground of the key.
  pairs.append({QStringLiteral("plain option key"), t.optionPlain.key, t.optionPlain.edge, kTextContrast});
  pairs.append({QStringLiteral("plain option text"), s.onSurface, composite(t.optionPlain.fill, body), kTextContrast});
  // The result panel: its icon and heading (18 px bold) and its lines of text.
  for (const auto& [what, r] : {std::pair{"right result", t.resultRight}, std::pair{"wrong result", t.resultWrong},
                                std::pair{"neutral result", t.resultNeutral}}) {
    const QString name = QLatin1String(what);
    // The heading is held to the full text minimum: bold text counts as large from 14 pt, about
    // 18.7 px, and this one is 18 px. The 20 px app bar title is above that line.
    pairs.append({name + QStringLiteral(" heading"), r.ink, composite(r.fill, body), kTextContrast});
    pairs.append({name + QStringLiteral(" text"), s.onSurface, composite(r.fill, body), kTextContrast});
  }
  // Badges and tags (a search result's type, a past paper's kind): the tone
  // as text and edge on its own tint of a card.
  for (int i = 0; i < kMarkToneCount; ++i) {
    const QColor tone = t.markTones[i];
    pairs.append({QStringLiteral("mark tone %1 on a card").arg(i), tone, t.cardColor, kTextContrast});
    // The tint uses the shared kMarkTint, so a stronger tint is measured here without further
    // edits. It brings the ground closer to the tone and so lowers the contrast.
    pairs.append({QStringLiteral("mark tone %1 on its tint").arg(i), tone,
                  composite(withAlpha(tone, kMarkTint), t.cardColor), kTextContrast});
  }
  pairs.append({QStringLiteral("search match in a title"), t.searchHighlight, t.cardColor, kTextContrast});
  // The gold ledger's amounts, as its cards draw them (Theme.legibleOn).
  for (const auto& [what, hue] : {std::pair{"gold gain", t.goldGain}, std::pair{"gold spending", t.goldSpend}}) {
    // The hue is fitted before it is listed, because the raw gold tones are not what the page
    // shows. If the page stopped adjusting them, this pair would no longer describe the screen.
    pairs.append({QStringLiteral("%1 amount on a card").arg(QLatin1String(what)),
                  fitContrast(hue, {t.cardColor}, kTextContrast), t.cardColor, kTextContrast});
  }
  // The daily leaderboard's rank badges: the number's ink on the hue's tint of a card.
  for (const auto& [what, hue, ink] :
       {std::tuple{"gold", t.rankGold, t.rankGoldInk}, std::tuple{"silver", t.rankSilver, t.rankSilverInk},
        std::tuple{"bronze", t.rankBronze, t.rankBronzeInk}, std::tuple{"other", t.accent, t.rankOtherInk}}) {
    // The hue only colours the badge, and the number has an ink of its own. Hue and ink must
    // therefore be changed as a pair. Ranks without a medal take the accent as their hue.
    const QColor badge = composite(withAlpha(hue, kMarkTint), t.cardColor);
    pairs.append({QStringLiteral("%1 rank number on its badge").arg(QLatin1String(what)), ink, badge, kTextContrast});
  }
  // Feature-request status chips: the label made legible on the chip's fill,
  // as the pages draw it (the night chips' edge only rounds the chip off).
  for (int i = 0; i < kRequestStatusCount; ++i) {
    // wallStatus and detailStatus are read with the same index, so both need an entry for each
    // request status. The names read like "wall status 0 label".
    for (const auto& [where, c] : {std::pair{"wall", t.wallStatus[i]}, std::pair{"detail", t.detailStatus[i]}}) {
      pairs.append({QStringLiteral("%1 status %2 label").arg(QLatin1String(where)).arg(i),
                    fitContrast(c.label, {c.fill}, kTextContrast), c.fill, kTextContrast});
    }
  }
  // The flash-card pages: the hues as text on a panel and as a deck's icon on
  // its tint, the rating buttons, the banner, the gradient and the panels.
  const FlashCardColors& f = t.flashCards;
  // Four pairs per hue, sixteen in all. The arrays and toneName share this index, so the name in a
  // result matches the colour measured.
  for (int i = 0; i < FlashCardColors::kToneCount; ++i) {
    const QString tone = QLatin1String(FlashCardColors::toneName(i));
    pairs.append({QStringLiteral("flash-card %1 on a panel").arg(tone), f.tones[i], f.panel, kTextContrast});
    // Uses the same kTint as the fitting in FlashCardColors. That fitting aims at the text minimum
    // on this tint, while an icon is asked only for the control minimum.
    pairs.append({QStringLiteral("flash-card %1 deck icon").arg(tone), f.tones[i],
                  composite(withAlpha(f.tones[i], FlashCardColors::kTint), f.panel), kControlContrast});
    pairs.append({QStringLiteral("flash-card %1 rating label").arg(tone), f.onRatings[i], f.ratingFills[i],
                  kTextContrast});
    // Measured on the theme's real page background. The fills were fitted to a page colour written
    // into FlashCardColors::of, so this pair shows when the two have drifted apart.
    pairs.append({QStringLiteral("flash-card %1 rating button on page").arg(tone), f.ratingFills[i],
                  t.pageBackground, kControlContrast});
  }
  pairs.append({QStringLiteral("flash-card panel text"), f.onPanel, f.panel, kTextContrast});
  pairs.append({QStringLiteral("flash-card panel caption"), f.onPanelMuted, f.panel, kTextContrast});
  pairs.append({QStringLiteral("flash-card banner text"), f.onBanner, f.banner, kTextContrast});
  pairs.append({QStringLiteral("flash-card banner motto"), f.onBannerMuted, f.banner, kTextContrast});
  // Each action button appears with its label on the fill and with the fill on what lies behind
  // it. The banner's button and the gradient's are separate colours, since each was fitted to its
  // own ground.
  pairs.append({QStringLiteral("flash-card banner action label"), f.onBannerAction, f.bannerAction, kTextContrast});
  pairs.append({QStringLiteral("flash-card action on the banner"), f.bannerAction, f.banner, kControlContrast});
  pairs.append({QStringLiteral("flash-card action label"), f.onAction, f.action, kTextContrast});
  // Heading, trophy and action are measured at both ends of the gradient, giving six pairs,
  // because passing at one end says nothing about the other.
  for (const auto& [where, ground] : {std::pair{"top", f.gradientTop}, std::pair{"bottom", f.gradientBottom}}) {
    const QString name = QLatin1String(where);
    pairs.append({QStringLiteral("flash-card heading on the gradient's ") + name, f.onGradient, ground,
                  kTextContrast});
    pairs.append({QStringLiteral("flash-card trophy on the gradient's ") + name, f.trophy, ground, kControlContrast});
    pairs.append({QStringLiteral("flash-card action on the gradient's ") + name, f.action, ground,
                  kControlContrast});
  }
  // The must-study pages: text on the surfaces and on each hue's tint, the
  // state colours of the grid and legend, marks and filled buttons.
  const MustStudyColors& m = t.mustStudy;
  // Only adds the "must-study " prefix before passing on to onEach. It holds pairs by reference,
  // so it writes into the list being built.
  const auto must = [&pairs](const QString& what, const QColor& fg, const QList<Ground>& on, double minimum) {
    onEach(pairs, QStringLiteral("must-study ") + what, fg, on, minimum);
  };
  // These pages paint their own background, so the theme's page and card tones in grounds do not
  // apply to them.
  const QList<Ground> mustGrounds = {{"page", m.pageBackground}, {"surface", m.surface}, {"subtle fill", m.subtleFill}};
  // Plain text is the one colour here that stands on every tint, seven grounds in all. It is a
  // given colour and not a fitted one, so nothing has adjusted it before this pair.
  must(QStringLiteral("text"), m.text,
       mustGrounds + QList<Ground>{{"accent tint", m.accentTint}, {"gold tint", m.goldTint},
                                   {"green tint", m.greenTint}, {"red tint", m.redTint}},
       kTextContrast);
  must(QStringLiteral("secondary text"), m.secondaryInk, mustGrounds, kTextContrast);
  must(QStringLiteral("accent text"), m.accentInk, mustGrounds + QList<Ground>{{"accent tint", m.accentTint}},
       kTextContrast);
  // The list is narrower than the one the ink was fitted to, which also holds the page and the
  // subtle fill. It names the places where gold text is drawn.
  must(QStringLiteral("gold text"), m.goldInk, {{"surface", m.surface}, {"gold tint", m.goldTint}}, kTextContrast);
  must(QStringLiteral("green text"), m.greenInk, {{"surface", m.surface}, {"green tint", m.greenTint}},
       kTextContrast);
  must(QStringLiteral("red text"), m.redInk,
       {{"surface", m.surface}, {"red tint", m.redTint}, {"gold tint", m.goldTint}}, kTextContrast);
  // Each state colour does double duty: the ink is the cell's number on the state's fill and also
  // the counter on the plain surface. Three pairs per state, twelve in all.
  for (int i = 0; i < MustStudyColors::kStateCount; ++i) {
    const QString state = QLatin1String(MustStudyColors::stateName(i));
    pairs.append({QStringLiteral("must-study %1 cell number").arg(state), m.stateInk[i], m.stateFill[i],
                  kTextContrast});
    pairs.append({QStringLiteral("must-study %1 counter").arg(state), m.stateInk[i], m.surface, kTextContrast});
    pairs.append({QStringLiteral("must-study %1 legend dot").arg(state), m.stateDot[i], m.surface, kControlContrast});
  }
  // The same three grounds that MustStudyColors::of fits this mark to. If a cell gets a new fill,
  // both lists need it.
  must(QStringLiteral("current cell and picked option edge"), m.accentMark,
       {{"surface", m.surface}, {"accent tint", m.accentTint}, {"muted fill", m.mutedFill}}, kControlContrast);
  must(QStringLiteral("right option edge"), m.greenMark, {{"surface", m.surface}, {"green tint", m.greenTint}},
       kControlContrast);
  must(QStringLiteral("wrong option edge and key point circle"), m.redMark,
       {{"surface", m.surface}, {"red tint", m.redTint}}, kControlContrast);
  must(QStringLiteral("favourite star"), m.goldMark, mustGrounds, kControlContrast);
  // The four fills share one label colour, onFill. They are checked for the label only, not for
  // how far the button itself stands out from the page.
  for (const auto& [what, fill] : {std::pair{"blue", m.accentFill}, std::pair{"gold", m.goldFill},
                                   std::pair{"green", m.greenFill}, std::pair{"red", m.redFill}}) {
    const QString name = QLatin1String(what);
    pairs.append({QStringLiteral("must-study white on the %1 fill").arg(name), m.onFill, fill, kTextContrast});
  }
  // The help hub and its earn-gold sheet. Its accents are kept at 3:1 on the
  // card; where they are text or stand on a tint, the views draw them through
  // Theme.legibleOn, as here.
  const ResourceHubPalette& h = t.resourceHub;
  // Gives the opaque colour of an icon plate: the hue at kPlateTint over the hub's card. QML gets
  // the same strength from the palette as "plateTint".
  const auto plate = [&h](const QColor& hue) {
    return composite(withAlpha(hue, ResourceHubPalette::kPlateTint), h.surface);
  };
  pairs.append({QStringLiteral("hub title"), h.textPrimary, h.background, kTextContrast});
  pairs.append({QStringLiteral("hub section title"), h.textSecondary, h.background, kTextContrast});
  pairs.append({QStringLiteral("hub text on a card"), h.textPrimary, h.surface, kTextContrast});
  pairs.append({QStringLiteral("hub note on a card"), h.textSecondary, h.surface, kTextContrast});
  // The balance uses the gold as it is and is held to the large-text minimum, so it depends on
  // being drawn large. The gold badge further down is small text and is fitted first.
  pairs.append({QStringLiteral("hub balance (large)"), h.gold, h.surface, kLargeTextContrast});
  for (const auto& [what, hue] : {std::pair{"accent", h.accent}, std::pair{"gold", h.gold},
                                  std::pair{"green", h.green}, std::pair{"orange", h.orange}}) {
    // Here the accents are measured unadjusted, since the palette itself brings them to the
    // control minimum on this surface.
    pairs.append({QStringLiteral("hub %1 on a card").arg(QLatin1String(what)), hue, h.surface, kControlContrast});
    // The plate lies closer to its icon's hue than the card does, so the icon is fitted again for
    // this ground, still only to the control minimum.
    const QColor ground = plate(hue);
    pairs.append({QStringLiteral("hub %1 icon on its plate").arg(QLatin1String(what)),
                  fitContrast(hue, {ground}, kControlContrast), ground, kControlContrast});
  }
  // As a link the accent is small text and needs more than the 3:1 the palette provides, so it is
  // fitted further before it is listed.
  pairs.append({QStringLiteral("hub link on a card"), fitContrast(h.accent, {h.surface}, kTextContrast), h.surface,
                kTextContrast});
  // The soft accent is mixed from the base accent before its adjustment, so it is a ground in its
  // own right and the label is fitted to it separately.
  pairs.append({QStringLiteral("hub soft accent label"), fitContrast(h.accent, {h.accentSoft}, kTextContrast),
                h.accentSoft, kTextContrast});
  pairs.append({QStringLiteral("hub text on the soft accent"), h.textPrimary, h.accentSoft, kTextContrast});
  pairs.append({QStringLiteral("hub gold badge"), fitContrast(h.gold, {h.goldSoft}, kTextContrast), h.goldSoft,
                kTextContrast});
  // Neither colour is fitted here: the palette has already chosen the label and moved the fill
  // away from it.
  pairs.append({QStringLiteral("hub button label"), h.onAccentButton, h.accentButton, kTextContrast});
  // Plain and hovered window buttons differ only in their ground, so the one icon colour has to
  // hold on both.
  pairs.append({QStringLiteral("hub window button icon"), h.textPrimary, h.subtleSurface, kControlContrast});
  pairs.append({QStringLiteral("hub hovered window button icon"), h.textPrimary, h.accentSoft, kControlContrast});
  return pairs;
}

// Needs no theme, so one call gives the complete list whatever theme is active. Translucent web
// overlays are flattened over the web page colour before they are listed, as grounds have to be
// opaque to be measured.
QList<ContrastPair> fixedContrastPairs() {
  const FixedColors& f = FixedColors::get();
  QList<ContrastPair> pairs = {
      {QStringLiteral("start-up retry label"), f.startupOnAccent, f.startupAccent, kTextContrast},
      {QStringLiteral("start-up retry button"), f.startupAccent, f.startupBackground, kControlContrast},
      {QStringLiteral("page error text"), f.pageErrorText, f.pageErrorBackground, kTextContrast},
      {QStringLiteral("preparation title"), f.preparationTitle, f.preparationCard, kTextContrast},
      {QStringLiteral("preparation text"), f.preparationText, f.preparationCard, kTextContrast},
      {QStringLiteral("preparation hint"), f.preparationHint, f.preparationCard, kTextContrast},
      {QStringLiteral("preparation step label"), f.preparationAccentText, f.preparationCard, kTextContrast},
      {QStringLiteral("preparation step icon"), f.preparationAccent, f.preparationCard, kControlContrast},
      {QStringLiteral("preparation icon"), f.preparationAccent, f.preparationIconCircle, kControlContrast},
      {QStringLiteral("preparation progress"), f.preparationAccent, f.preparationTrack, kControlContrast},
      {QStringLiteral("preparation later step"), f.preparationPendingStep, f.preparationCard, kControlContrast},
      {QStringLiteral("logout banner text"), f.logoutBannerText, f.logoutBannerBackground, kTextContrast},
      {QStringLiteral("logout banner icon"), f.logoutBannerIcon, f.logoutBannerBackground, kControlContrast},
      {QStringLiteral("video player notice"), f.videoPlayerText, f.videoPlayerBackground, kTextContrast},
      {QStringLiteral("web page button label"), f.webOnAccent, f.webAccent, kTextContrast},
      {QStringLiteral("web page button"), f.webAccent, f.webPage, kControlContrast},
      {QStringLiteral("web page error icon"), f.webErrorIcon, f.webPage, kControlContrast},
      // Over the web content: measured over white, where they are faintest.
      {QStringLiteral("web toolbar text"), f.webOnDark, composite(f.webToolbar, f.webPage), kTextContrast},
      {QStringLiteral("web toolbar note"), f.webOnDarkMuted, composite(f.webToolbar, f.webPage), kTextContrast},
      {QStringLiteral("web toolbar button edge"), f.webOnDarkOutline, composite(f.webToolbar, f.webPage),
       kControlContrast},
      {QStringLiteral("web full-screen hint"), f.webOnDark, composite(f.webHint, f.webPage), kTextContrast},
      {QStringLiteral("mock exam close icon"), f.webOnDark, f.webCloseButton, kControlContrast},
      {QStringLiteral("image viewer text"), f.imageViewerForeground, f.imageViewerBackground, kTextContrast},
      {QStringLiteral("mock exam close button"), f.webCloseButton, f.webPage, kControlContrast},
      {QStringLiteral("exam right tile number"), f.examTileText, f.examTileRight, kTextContrast},
      {QStringLiteral("exam wrong tile number"), f.examTileText, f.examTileWrong, kTextContrast},
  };
  // Both modes are listed on each call and not just the active one. Each adds twelve pairs: five
  // text colours on two grounds, the button label and the badge check.
  for (const bool dark : {false, true}) {
    const UpdatePanelColors c = UpdatePanelColors::of(dark);
    // The mode goes into the name, as in "dark update panel: text on card", since the pairs of the
    // two modes would otherwise be named alike.
    const QString mode = dark ? QStringLiteral("dark update panel: ") : QStringLiteral("light update panel: ");
    const QList<Ground> grounds = {{"surface", c.surface}, {"card", c.card}};
    onEach(pairs, mode + QStringLiteral("text"), c.text, grounds, kTextContrast);
    onEach(pairs, mode + QStringLiteral("secondary text"), c.subtext, grounds, kTextContrast);
    onEach(pairs, mode + QStringLiteral("accent"), c.accent, grounds, kTextContrast);
    onEach(pairs, mode + QStringLiteral("failure"), c.failure, grounds, kTextContrast);
    onEach(pairs, mode + QStringLiteral("success"), c.success, grounds, kTextContrast);
    pairs.append({mode + QStringLiteral("button label"), c.onAccent, c.accent, kTextContrast});
    // The check is an icon and needs only the control minimum. It borrows the button's label
    // colour, so changing onAccent affects the badge as well.
    pairs.append({mode + QStringLiteral("success badge check"), c.onAccent, c.success, kControlContrast});
  }
  return pairs;
}

}  // namespace pellbrook
