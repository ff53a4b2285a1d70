/*
 * Builds the must-study palette for a light or dark theme and exports it to QML. The given colours
 * are set first, and the inks, marks and button fills are then fitted from them, each against the
 * list of grounds it is drawn on. The per-state arrays are assembled last from those results, so
 * of() has to keep this order. The arrays and stateName share the index order of State.
 */
#include "ui/theme/must_study_colors.h"

#include <QVariantList>

#include "ui/theme/contrast.h"

namespace pellbrook {

// The names follow the order of State, and an index outside it yields the name of Unlearned.
const char* MustStudyColors::stateName(int state) {
  static constexpr const char* kNames[kStateCount] = {"unlearned", "correct", "wrong", "mastered"};
  return state >= 0 && state < kStateCount ? kNames[state] : kNames[Unlearned];
}

MustStudyColors MustStudyColors::of(bool dark) {
  MustStudyColors c;
  c.pageBackground = QColor(dark ? 0xFF15171B : 0xFFF5F6F8);
  c.surface = QColor(dark ? 0xFF202329 : 0xFFFFFFFF);
  c.subtleFill = QColor(dark ? 0xFF292D34 : 0xFFF7F8FA);
  c.border = QColor(dark ? 0xFF363B43 : 0xFFE2E5E9);
  c.text = QColor(dark ? 0xFFF5F7FA : 0xFF171A20);
  c.secondaryText = QColor(dark ? 0xFFAAB1BC : 0xFF737C8B);
  // Accent, gold, green and red are the same in both modes; only their tints and the other grounds
  // change. The inks and marks fitted below can therefore differ between light and dark although
  // the hue does not.
  c.accent = QColor(0xFF3196F3);
  c.accentTint = QColor(dark ? 0xFF153652 : 0xFFE8F3FE);
  c.gold = QColor(0xFFC99608);
  c.goldTint = QColor(dark ? 0xFF3D3415 : 0xFFFFF3C7);
  c.green = QColor(0xFF22956C);
  c.greenTint = QColor(dark ? 0xFF163B30 : 0xFFE4F5EE);
  c.red = QColor(0xFFCE4D5A);
  c.redTint = QColor(dark ? 0xFF49252A : 0xFFFCE9EB);
  c.mutedFill = QColor(dark ? 0xFF30343B : 0xFFE8EAEE);
  c.mutedText = QColor(dark ? 0xFF9EA5B0 : 0xFF8D96A4);

  // Text stands on the surface, the subtle fill and the page, and a hue's text
  // on its own tint as well.
  const QList<QColor> grounds = {c.surface, c.subtleFill, c.pageBackground};
  c.secondaryInk = fitContrast(c.secondaryText, grounds, kTextContrast);
  c.accentInk = fitContrast(c.accent, grounds + QList<QColor>{c.accentTint}, kTextContrast);
  c.goldInk = fitContrast(c.gold, grounds + QList<QColor>{c.goldTint}, kTextContrast);
  c.greenInk = fitContrast(c.green, grounds + QList<QColor>{c.greenTint}, kTextContrast);
  // Red text also appears on the gold tint, so that ground joins its own tint here. A new place
  // for coloured text needs its ground added to the matching list, and a pair in
  // themeContrastPairs.
  c.redInk = fitContrast(c.red, grounds + QList<QColor>{c.redTint, c.goldTint}, kTextContrast);
  // This ink and mutedMark below are not fields of their own. They leave this method only as the
  // Unlearned entries of stateInk and stateDot.
  const QColor mutedInk = fitContrast(c.mutedText, grounds + QList<QColor>{c.mutedFill}, kTextContrast);

  // A mark sets itself apart from the surface and from the fill beside it.
  c.accentMark = fitContrast(c.accent, {c.surface, c.accentTint, c.mutedFill}, kControlContrast);
  // The star has to show on all three plain grounds, while the other marks are fitted to the
  // surface and the fills beside them.
  c.goldMark = fitContrast(c.gold, {c.surface, c.pageBackground, c.subtleFill}, kControlContrast);
  c.greenMark = fitContrast(c.green, {c.surface, c.greenTint}, kControlContrast);
  c.redMark = fitContrast(c.red, {c.surface, c.redTint}, kControlContrast);
  // The muted mark is used only as a legend dot, which stands on the surface, so that is its one
  // ground.
  const QColor mutedMark = fitContrast(c.mutedText, {c.surface}, kControlContrast);

  const QColor white(Qt::white);
  // A button is known by its white label: the hue deepens until that reads.
  const auto filled = [&](const QColor& hue) { return fitContrast(hue, {white}, kTextContrast); };
  // Contrast is the same whichever colour is in front, so the hue can be fitted with white as its
  // ground and white then reads on the result.
  c.accentFill = filled(c.accent);
  c.goldFill = filled(c.gold);
  c.greenFill = filled(c.green);
  c.redFill = filled(c.red);
  c.onFill = white;

  // Entries run unlearned, correct, wrong, mastered. Each ink was fitted above with the fill at
  // the same index among its grounds, so reordering one array alone would break that match.
  c.stateFill = {c.mutedFill, c.greenTint, c.redTint, c.goldTint};
  c.stateInk = {mutedInk, c.greenInk, c.redInk, c.goldInk};
  c.stateDot = {mutedMark, c.greenMark, c.redMark, c.goldMark};
  return c;
}

QVariantMap MustStudyColors::toVariantMap() const {
  // QVariantMap cannot hold the arrays directly as QML lists, so each is copied in State order and
  // QML can index it by state number.
  const auto list = [](const std::array<QColor, kStateCount>& colors) {
    QVariantList out;
    for (const QColor& color : colors) out << color;
    return out;
  };
  return {{QStringLiteral("pageBackground"), pageBackground},
          {QStringLiteral("surface"), surface},
          {QStringLiteral("subtleFill"), subtleFill},
          {QStringLiteral("border"), border},
          {QStringLiteral("text"), text},
          {QStringLiteral("secondaryText"), secondaryText},
          {QStringLiteral("accent"), accent},
          {QStringLiteral("accentTint"), accentTint},
          {QStringLiteral("gold"), gold},
          {QStringLiteral("goldTint"), goldTint},
          {QStringLiteral("green"), green},
          {QStringLiteral("greenTint"), greenTint},
          {QStringLiteral("red"), red},
          {QStringLiteral("redTint"), redTint},
          {QStringLiteral("mutedFill"), mutedFill},
          {QStringLiteral("mutedText"), mutedText},
          {QStringLiteral("secondaryInk"), secondaryInk},
          {QStringLiteral("accentInk"), accentInk},
          {QStringLiteral("goldInk"), goldInk},
          {QStringLiteral("greenInk"), greenInk},
          {QStringLiteral("redInk"), redInk},
          {QStringLiteral("accentMark"), accentMark},
          {QStringLiteral("goldMark"), goldMark},
          {QStringLiteral("greenMark"), greenMark},
          {QStringLiteral("redMark"), redMark},
          {QStringLiteral("accentFill"), accentFill},
          {QStringLiteral("goldFill"), goldFill},
          {QStringLiteral("greenFill"), greenFill},
          {QStringLiteral("redFill"), redFill},
          {QStringLiteral("onFill"), onFill},
          {QStringLiteral("stateFill"), list(stateFill)},
          {QStringLiteral("stateInk"), list(stateInk)},
          {QStringLiteral("stateDot"), list(stateDot)}};
}

}  // namespace pellbrook
