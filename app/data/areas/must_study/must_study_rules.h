#pragma once

// How a learner moves through a must-study deck. The same rules run when the
// learner answers (applied locally before anything is uploaded) and when the
// queued events are replayed over a progress from the server, so both views
// agree. No function here has side effects.
//
// The deck is studied in rounds from 1: in a round every card not mastered is
// answered once; when none is left the next round starts with the cards still
// not mastered. A card is mastered by right answers in two different rounds
// with no wrong answer between them.

#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "data/areas/must_study/must_study_models.h"

namespace pellbrook {

// Upper-cased, only ASCII letters and digits, each once, sorted by code
// (digits first): "b, a" and "BA" are both "AB".
QString normalizeMustStudyAnswer(const QString& answer);
// The normalised texts are equal (two empty ones too).
bool isMustStudyAnswerCorrect(const QString& answer, const QString& rightAnswer);

// The progress after one answer to `card`. Only an answer of the current round
// moves the current card and the round; one of another round changes its card only.
MustStudyProgress applyLocalMustStudyAttempt(const MustStudyProgress& progress, const MustStudyCard& card,
                                             const MustStudyAttemptRequest& attempt);
// The progress after a change of favourite and/or of the current card.
MustStudyProgress applyLocalMustStudyState(const MustStudyProgress& progress, const MustStudyStateRequest& request);
// The queued events (oldest first) applied over `progress`; an event of another
// content version than the snapshot's deck, or an answer to a card the snapshot
// lacks, is skipped.
MustStudyProgress replayMustStudyEvents(const MustStudySnapshot& snapshot, const MustStudyProgress& progress,
                                        const std::vector<MustStudyOfflineEvent>& events);

// The answer to show again on a card already answered in this round.
struct MustStudyRestoredAnswer {
  std::set<QString> selectedKeys{};  // normalised option keys
  bool isCorrect = false;
  bool operator==(const MustStudyRestoredAnswer&) const = default;
};

// None unless `state` belongs to this version of the card, was answered in
// `round` with a result, and its last answer names some of the quiz's options.
std::optional<MustStudyRestoredAnswer> restoreMustStudyAnswerForCurrentRound(
    const MustStudyCard& card, const std::optional<MustStudyCardState>& state, qint64 round);

}  // namespace pellbrook
