#pragma once

// What the must-study pages show, as plain functions of the deck and the
// window: the mastery figure, which card opens, grid and frame sizes, a key
// point's highlighted runs and an option's look.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/areas/must_study/must_study_models.h"

namespace pellbrook {

// Mastered cards in percent, rounded half away from zero; 0 for an empty deck.
int mustStudyMasteryPercent(qint64 masteredCount, qint64 cardCount);

// The card "继续学习" opens: the first unlearned one by order; when every card
// was studied, the one named next, else the current one, else the first.
std::optional<MustStudyCardState> mustStudyNextCardState(const MustStudyProgress& progress);

// The card the session shows: the asked-for id, else the one named next, else
// the deck's first; none for a deck without cards.
const MustStudyCard* mustStudySessionCard(const MustStudySnapshot& snapshot, const QString& cardId);

// The mnemonic to show: "" when it is blank or only restates the right
// answer ("答案：A", "正确答案 B、C"), which is no help to remember anything.
QString mustStudyShownMnemonic(const QString& mnemonic, const QString& rightAnswer);

// Grid columns and the frame's side margins by window width.
int mustStudyGridColumns(double windowWidth);
int mustStudyFrameMargin(double windowWidth);
// Below this window width the pages draw their compact layout.
inline constexpr double kMustStudyCompactWidth = 560;

// A card title's point size by window width and title length in characters.
int mustStudyTitlePointSize(double windowWidth, int titleLength);

// One run of a key point's text, highlighted or plain.
struct MustStudyTextRun {
  QString text;
  bool highlighted = false;
  bool operator==(const MustStudyTextRun&) const = default;
};
// The text cut where the highlights occur (trimmed, without duplicates, any
// case; where terms overlap the longest wins), runs in order; one plain run
// when no term is given.
std::vector<MustStudyTextRun> mustStudyHighlightRuns(const QString& text, const QStringList& highlights);

// How an option is drawn.
enum class MustStudyOptionLook { plain, selected, right, wrong };
MustStudyOptionLook mustStudyOptionLook(bool submitted, bool selected, bool right);

// The word of a state in a grid cell's spoken label, and under a counter.
QString mustStudyStatusWord(MustStudyStatus status);
QString mustStudyCounterWord(MustStudyStatus status);

}  // namespace pellbrook
