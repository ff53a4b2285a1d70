/*
 * Computes the next progress from the previous one: an answer or a state change edits a copy of
 * the card states, then one shared step recounts the totals from that copy and settles the current
 * card. Replay folds queued events through the same two entry points, so their sequence matters:
 * each event meets the round and states left by the one before. Comparing answers and restoring an
 * earlier one both rest on the same normalised text.
 */
#include "data/areas/must_study/must_study_rules.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pellbrook {
namespace {

bool isMastered(const MustStudyCardState& state) { return state.status == MustStudyStatus::mastered; }

// Stable, so cards that share an order keep their relative places and the same input gives the
// same next card.
void sortByOrder(std::vector<MustStudyCardState>& states) {
  std::stable_sort(states.begin(), states.end(),
                   [](const MustStudyCardState& a, const MustStudyCardState& b) { return a.order < b.order; });
}

// One card's state after one answer in `round`.
MustStudyCardState applyTransition(const MustStudyCardState& state, qint64 round, bool correct,
                                   const MustStudyAttemptRequest& attempt) {
  const QString lastAnswer = normalizeMustStudyAnswer(attempt.answer);
  // An answer from an older round must not lower this value, or a card already answered in the
  // current round would be pending again: with 3 stored, an answer of round 2 leaves 3.
  const qint64 lastAttemptRound = std::max(state.lastAttemptRound, round);
  if (!correct) {
    // A wrong answer undoes mastery too: the card must be learnt again.
    return state.copyWith({
        .status = MustStudyStatus::wrong,
        .latestResult = QStringLiteral("wrong"),
        .lastAnswer = lastAnswer,
        .attemptCount = state.attemptCount + 1,
        .wrongCount = state.wrongCount + 1,
        .lastAttemptRound = lastAttemptRound,
        .consecutiveCorrectRounds = 0,
        .lastStudiedAt = attempt.answeredAt,
    });
  }
  // Right in round 1 gives streak 1 (correct), right again in round 1 leaves it at 1, and right in
  // round 2 makes it 2 (mastered). A wrong answer resets it to 0, so the next right one starts at
  // 1 whatever round was last correct. A negative stored value counts as 0.
  qint64 streak = std::max<qint64>(state.consecutiveCorrectRounds, 0);
  if (streak == 0) {
    streak = 1;
  } else if (state.lastCorrectRound > 0 && state.lastCorrectRound < round) {
    ++streak;  // a second right answer within one round does not count
  }
  return state.copyWith({
      .status = streak >= 2 ? MustStudyStatus::mastered : MustStudyStatus::correct,
      .latestResult = QStringLiteral("correct"),
      .lastAnswer = lastAnswer,
      .attemptCount = state.attemptCount + 1,
      .correctCount = state.correctCount + 1,
      .lastAttemptRound = lastAttemptRound,
      .lastCorrectRound = round,
      .consecutiveCorrectRounds = streak,
      .lastStudiedAt = attempt.answeredAt,
  });
}

// The counters and the next card over `states`, placed at `order` in `round`.
MustStudyProgress summarize(const MustStudyProgress& progress, std::vector<MustStudyCardState> states, qint64 order,
                            qint64 round) {
  sortByOrder(states);
  // all_of is true for an empty range, so without the first test a deck with no card states would
  // count as complete.
  const bool isComplete = !states.empty() && std::all_of(states.begin(), states.end(), isMastered);
  const auto countOf = [&states](MustStudyStatus status) {
    return static_cast<qint64>(std::count_if(states.begin(), states.end(),
                                             [status](const MustStudyCardState& s) { return s.status == status; }));
  };
  const qint64 unlearned = countOf(MustStudyStatus::unlearned);
  // Learned means no longer unlearned, so wrong cards are included: of 10 cards with 4 unlearned,
  // 3 correct, 2 wrong and 1 mastered, learnedCount is 6.
  MustStudyProgressChanges changes{
      .currentOrder = order,
      .currentRound = round,
      .learnedCount = static_cast<qint64>(states.size()) - unlearned,
      .correctCount = countOf(MustStudyStatus::correct),
      .wrongCount = countOf(MustStudyStatus::wrong),
      .masteredCount = countOf(MustStudyStatus::mastered),
      .unlearnedCount = unlearned,
      .isComplete = isComplete,
  };
  // A finished deck has no next card. The removal needs its own flag, since leaving nextCardId
  // unset keeps the old one.
  if (isComplete) {
    changes.clearNextCardId = true;
  } else {
    // An order no card has keeps the card named before.
    const auto atOrder = std::find_if(states.begin(), states.end(),
                                      [order](const MustStudyCardState& s) { return s.order == order; });
    if (atOrder != states.end()) changes.nextCardId = atOrder->cardId;
  }
  // Moved only here because the counts and the search above still read the states.
  changes.cards = std::move(states);
  return progress.copyWith(changes);
}

}  // namespace

QString normalizeMustStudyAnswer(const QString& answer) {
  // The set both drops repeats and sorts, so neither the sequence nor the doubling of keys affects
  // a comparison.
  std::set<char16_t> kept;
  for (const QChar c : answer.toUpper()) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) kept.insert(u);
  }
  QString normalized;
  for (const char16_t u : kept) normalized.append(QChar(u));
  return normalized;
}

bool isMustStudyAnswerCorrect(const QString& answer, const QString& rightAnswer) {
  return normalizeMustStudyAnswer(answer) == normalizeMustStudyAnswer(rightAnswer);
}

MustStudyProgress applyLocalMustStudyAttempt(const MustStudyProgress& progress, const MustStudyCard& card,
                                             const MustStudyAttemptRequest& attempt) {
  const bool correct = isMustStudyAnswerCorrect(attempt.answer, card.quiz.rightAnswer);
  std::vector<MustStudyCardState> states = progress.cards;
  // This runs before the search for the next card: the answered card then carries the attempt's
  // round and is no longer pending.
  for (MustStudyCardState& state : states) {
    if (state.cardId == card.id) state = applyTransition(state, attempt.round, correct, attempt);
  }
  qint64 order = progress.currentOrder;
  qint64 round = progress.currentRound;
  if (attempt.round == progress.currentRound) {
    std::vector<MustStudyCardState> open;
    std::copy_if(states.begin(), states.end(), std::back_inserter(open),
                 [](const MustStudyCardState& s) { return !isMastered(s); });
    sortByOrder(open);
    // Searches from the lowest order, not from the current position, so a card skipped earlier in
    // the round comes up again before the round can end.
    const auto pending = std::find_if(open.begin(), open.end(), [&progress](const MustStudyCardState& s) {
      return s.lastAttemptRound < progress.currentRound;
    });
    if (pending != open.end()) {
      order = pending->order;
    } else if (!open.empty()) {
      // The round is done: the next one starts with the cards answered wrong.
      std::stable_partition(open.begin(), open.end(),
                            [](const MustStudyCardState& s) { return s.status == MustStudyStatus::wrong; });
      // If round 2 ends with card 1 correct and card 4 wrong, round 3 opens at 4. Within the round
      // the search above goes by order again, so 1 follows. When all cards are mastered, neither
      // branch runs and order and round stay as they were.
      order = open.front().order;
      round += 1;
    }
  }
  return summarize(progress, std::move(states), order, round);
}

MustStudyProgress applyLocalMustStudyState(const MustStudyProgress& progress, const MustStudyStateRequest& request) {
  std::vector<MustStudyCardState> states = progress.cards;
  // A favourite flag without a card id changes no card. The round is never moved here, and without
  // a requested order the position stays too.
  if (request.isFavorite) {
    for (MustStudyCardState& state : states) {
      if (request.cardId && state.cardId == *request.cardId) state = state.copyWith({.isFavorite = request.isFavorite});
    }
  }
  return summarize(progress, std::move(states), request.currentOrder.value_or(progress.currentOrder),
                   progress.currentRound);
}

MustStudyProgress replayMustStudyEvents(const MustStudySnapshot& snapshot, const MustStudyProgress& progress,
                                        const std::vector<MustStudyOfflineEvent>& events) {
  const qint64 version = snapshot.deck.contentVersion;
  MustStudyProgress replayed = progress;
  for (const MustStudyOfflineEvent& event : events) {
    if (event.attempt) {
      // The event names its card only by id; the right answer needed to judge it comes from the
      // snapshot's card.
      const auto card = std::find_if(snapshot.cards.begin(), snapshot.cards.end(),
                                     [&event](const MustStudyCard& c) { return c.id == event.attempt->cardId; });
      if (card != snapshot.cards.end() && event.attempt->contentVersion == version) {
        replayed = applyLocalMustStudyAttempt(replayed, *card, *event.attempt);
      }
    } else if (event.state && event.state->contentVersion == version) {
      replayed = applyLocalMustStudyState(replayed, *event.state);
    }
  }
  return replayed;
}

std::optional<MustStudyRestoredAnswer> restoreMustStudyAnswerForCurrentRound(
    const MustStudyCard& card, const std::optional<MustStudyCardState>& state, qint64 round) {
  // A different content hash means the stored answer was given to other content, so its keys may
  // no longer fit these options.
  if (!state || state->contentHash != card.contentHash || state->lastAttemptRound != round) return std::nullopt;
  const QString result = state->latestResult.toLower();
  if (result != QLatin1String("correct") && result != QLatin1String("wrong")) return std::nullopt;
  const QString given = normalizeMustStudyAnswer(state->lastAnswer);
  if (given.isEmpty()) return std::nullopt;
  // The verdict is the stored one, not judged again against the card's right answer.
  MustStudyRestoredAnswer restored{.selectedKeys = {}, .isCorrect = result == QLatin1String("correct")};
  for (const MustStudyQuizOption& option : card.quiz.options) {
    const QString key = normalizeMustStudyAnswer(option.key);
    // Every string contains the empty one, so an option whose key normalises to nothing would
    // otherwise always be selected. A stored "AC" over options A to D selects A and C.
    if (!key.isEmpty() && given.contains(key)) restored.selectedKeys.insert(key);
  }
  if (restored.selectedKeys.empty()) return std::nullopt;
  return restored;
}

}  // namespace pellbrook
