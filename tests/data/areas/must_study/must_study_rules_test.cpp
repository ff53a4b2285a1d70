/*
 * Checks how study answers and state changes turn into a deck's progress, and how queued offline
 * events are replayed over the server's progress. The tests mostly start from the three-card deck,
 * pass a request to a rule function and compare the progress it returns, often feeding that into
 * the next call. States are kept apart from the cards and joined to them by card id. The last test
 * goes the other way and reads a stored answer back into selected options.
 */
#include "data/areas/must_study/must_study_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/must_study_printers.h"
#include "support/qt_printers.h"

namespace pellbrook {
namespace must_study_rules_test {
namespace {

constexpr qint64 kVersion = 4;

// The content hash follows from the id, so "c1" gets "hash-c1", and option orders count from 1.
// Some tests write such hashes out by hand and must change along with this.
MustStudyCard card(const char* id, qint64 order, const char* rightAnswer, QStringList keys) {
  MustStudyCard card{.id = id, .order = order, .contentHash = QStringLiteral("hash-") + id};
  card.quiz.questionType = keys.size() > 2 ? 2 : 1;
  card.quiz.rightAnswer = rightAnswer;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    card.quiz.options.push_back({.key = keys[i], .contentHtml = QStringLiteral("选项") + keys[i], .order = i + 1});
  }
  return card;
}

// Three cards of orders 1 to 3; the second is a multiple-choice quiz.
MustStudySnapshot threeCardDeck() {
  MustStudySnapshot snapshot{
      .deck = {.id = "d1", .cardCount = 3, .contentVersion = kVersion},
      .cards = {card("c1", 1, "A", {"A", "B"}), card("c2", 2, "AC", {"A", "B", "C", "D"}),
                card("c3", 3, "B", {"A", "B"})},
      .progress = {.deckId = "d1", .contentVersion = kVersion, .currentOrder = 1, .currentRound = 1,
                   .unlearnedCount = 3, .nextCardId = "c1"},
  };
  // Out of order on purpose: every rule sorts the states by order.
  for (const char* id : {"c3", "c1", "c2"}) {
    const auto& c = *std::find_if(snapshot.cards.begin(), snapshot.cards.end(),
                                  [id](const MustStudyCard& x) { return x.id == id; });
    // Leaves the states as c3, c1, c2. Tests that index a fresh progress rely on it: cards[1] is
    // c1 and cards[2] is c2, until a rule returns them sorted.
    snapshot.progress.cards.push_back({.cardId = c.id, .order = c.order, .contentHash = c.contentHash});
  }
  return snapshot;
}

// The id must be in the deck, because the search result is used without a check. The reference
// lasts only as long as the snapshot.
const MustStudyCard& cardOf(const MustStudySnapshot& snapshot, const QString& id) {
  return *std::find_if(snapshot.cards.begin(), snapshot.cards.end(),
                       [&id](const MustStudyCard& c) { return c.id == id; });
}

// Finds the state by id, since a rule may reorder the vector. The reference points into the
// progress, so when that is a temporary the caller must copy the state in the same statement.
const MustStudyCardState& stateOf(const MustStudyProgress& progress, const QString& id) {
  return *std::find_if(progress.cards.begin(), progress.cards.end(),
                       [&id](const MustStudyCardState& s) { return s.cardId == id; });
}

// The event id leaves out the round, so c1 answered A has the id e-c1A in round 1 and in round 2.
// The time uses the round as its day behind a fixed 0, so rounds must stay within 1 to 9.
MustStudyAttemptRequest answer(const QString& cardId, const QString& given, qint64 round) {
  return {.clientEventId = "e-" + cardId + given,
          .deckId = "d1",
          .cardId = cardId,
          .contentVersion = kVersion,
          .answer = given,
          .round = round,
          .answeredAt = QStringLiteral("2026-03-0%1T08:00:00Z").arg(round)};
}

TEST(MustStudyRulesTest, AnswersNormaliseToSortedDistinctLettersAndDigits) {
  // Letters go to upper case, repeats merge and digits sort before letters, so "c3 1" becomes 13C.
  // Full-width and accented letters are dropped like punctuation, not converted, which can leave
  // nothing.
  const std::vector<std::pair<QString, QString>> cases = {
      {"b, a", "AB"}, {"BA", "AB"},  {"aAb", "AB"},       {"c3 1", "13C"}, {"！？ -", ""},
      {"", ""},       {"ａｂ", ""},  {"é,z", "Z"},        {"[A]", "A"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(normalizeMustStudyAnswer(given), expected) << given.toStdString();
  }
  // Both sides are normalised before comparing. An empty answer is therefore right when the right
  // answer is "--", which also normalises to nothing, and wrong against A.
  EXPECT_TRUE(isMustStudyAnswerCorrect("b, a", "AB"));
  EXPECT_TRUE(isMustStudyAnswerCorrect("", "--"));
  EXPECT_FALSE(isMustStudyAnswerCorrect("A", "AB"));
  EXPECT_FALSE(isMustStudyAnswerCorrect("", "A"));
}

TEST(MustStudyRulesTest, AStreakGrowsOnlyAcrossRoundsAndAWrongAnswerResetsIt) {
  struct Step {
    bool right;
    qint64 round;
    MustStudyStatus status;
    qint64 streak;
  };
  struct Case {
    const char* name;
    MustStudyCardState start;
    std::vector<Step> steps;
  };
  using enum MustStudyStatus;
  const MustStudyCardState fresh{.cardId = "c1", .order = 1, .contentHash = "hash-c1"};
  // Mastery takes right answers in two different rounds; a second one in round 1 leaves the streak
  // at 1. A stored streak of 1 with no last right round, or of -3, does not count, so the next
  // right answer gives 1. One wrong answer takes a mastered card back to 0.
  const Case cases[] = {
      {"rounds 1, 1, 2", fresh, {{true, 1, correct, 1}, {true, 1, correct, 1}, {true, 2, mastered, 2}}},
      {"a wrong answer between",
       fresh,
       {{true, 1, correct, 1}, {false, 1, wrong, 0}, {true, 2, correct, 1}, {true, 3, mastered, 2}}},
      {"streak 1 without a right round", fresh.copyWith({.consecutiveCorrectRounds = 1}), {{true, 3, correct, 1}}},
      {"a negative streak", fresh.copyWith({.consecutiveCorrectRounds = -3}), {{true, 2, correct, 1}}},
      {"a mastered card answered wrong",
       fresh.copyWith({.status = mastered, .lastCorrectRound = 2, .consecutiveCorrectRounds = 2}),
       {{false, 3, wrong, 0}, {true, 4, correct, 1}}},
  };
  const MustStudySnapshot deck = threeCardDeck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A round far ahead: the answers change the card and never the position.
    MustStudyProgress progress{.currentOrder = 1, .currentRound = 99, .cards = {c.start}};
    for (const Step& step : c.steps) {
      // The right answer is A, so "a" is right after normalising and "b" is wrong. Reassigning
      // progress carries the streak into the next step.
      progress = applyLocalMustStudyAttempt(progress, cardOf(deck, "c1"), answer("c1", step.right ? "a" : "b", step.round));
      EXPECT_EQ(progress.cards[0].status, step.status) << "round " << step.round;
      EXPECT_EQ(progress.cards[0].consecutiveCorrectRounds, step.streak) << "round " << step.round;
    }
  }
}

TEST(MustStudyRulesTest, AnAnswerCountsItselfAndKeepsTheHighestRound) {
  const MustStudySnapshot deck = threeCardDeck();
  MustStudyProgress progress = deck.progress;
  progress.currentRound = 9;
  progress.cards[1] = progress.cards[1].copyWith(
      {.attemptCount = 3, .correctCount = 2, .wrongCount = 1, .lastAttemptRound = 5, .lastCorrectRound = 4,
       .consecutiveCorrectRounds = 1, .isFavorite = true});
  // A copy from before both answers. Comparing against copyWith on it also checks that fields not
  // named there, such as the favourite mark, are unchanged.
  const MustStudyCardState before = progress.cards[1];
  ASSERT_EQ(before.cardId, "c1");

  // Round 3 is behind the last attempt, so lastAttemptRound stays at 5, while lastCorrectRound
  // goes from 4 to the answer's own 3. The streak is still 1.
  const auto right = stateOf(applyLocalMustStudyAttempt(progress, cardOf(deck, "c1"), answer("c1", " a ", 3)), "c1");
  EXPECT_EQ(right, before.copyWith({.status = MustStudyStatus::correct, .latestResult = "correct", .lastAnswer = "A",
                                    .attemptCount = 4, .correctCount = 3, .lastAttemptRound = 5,
                                    .lastCorrectRound = 3, .lastStudiedAt = "2026-03-03T08:00:00Z"}));

  // Starts from the same progress as the answer above, so attempts are again 4. "b,a" is stored as
  // AB and is wrong for A: the streak falls to 0, but the last right round stays 4.
  const auto wrong = stateOf(applyLocalMustStudyAttempt(progress, cardOf(deck, "c1"), answer("c1", "b,a", 7)), "c1");
  EXPECT_EQ(wrong, before.copyWith({.status = MustStudyStatus::wrong, .latestResult = "wrong", .lastAnswer = "AB",
                                    .attemptCount = 4, .wrongCount = 2, .lastAttemptRound = 7,
                                    .consecutiveCorrectRounds = 0, .lastStudiedAt = "2026-03-07T08:00:00Z"}));
}

TEST(MustStudyRulesTest, TheDeckMovesThroughItsRoundsWrongCardsFirstUntilComplete) {
  struct Step {
    const char* cardId;
    const char* given;
    qint64 round;  // the attempt's
    qint64 currentOrder;
    qint64 currentRound;
    std::optional<QString> nextCardId;
    // These counts go by present status and add up to the three cards, so a mastered card no
    // longer counts as correct.
    qint64 correct, wrong, mastered, unlearned;
  };
  // Round 1 follows the card order. Round 2 asks c2 first because it was wrong, then c1 and c3,
  // which become mastered with their second right round. c2 has only one right round by then, so
  // round 3 asks it alone. After that there is no next card, while order and round stay at 2 and
  // 3.
  const Step steps[] = {
      {"c1", "A", 1, 2, 1, "c2", 1, 0, 0, 2},
      {"c2", "A", 1, 3, 1, "c3", 1, 1, 0, 1},
      {"c3", "B", 1, 2, 2, "c2", 2, 1, 0, 0},  // the round is over: the wrong card comes first
      {"c2", "CA", 2, 1, 2, "c1", 3, 0, 0, 0},
      {"c1", "A", 2, 3, 2, "c3", 2, 0, 1, 0},
      {"c3", "B", 2, 2, 3, "c2", 1, 0, 2, 0},  // c2 alone is not mastered yet
      {"c2", "AC", 3, 2, 3, std::nullopt, 0, 0, 3, 0},
  };
  const MustStudySnapshot deck = threeCardDeck();
  MustStudyProgress progress = deck.progress;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.cardId) + " in round " + std::to_string(step.round));
    progress = applyLocalMustStudyAttempt(progress, cardOf(deck, step.cardId), answer(step.cardId, step.given, step.round));
    EXPECT_EQ(progress.currentOrder, step.currentOrder);
    EXPECT_EQ(progress.currentRound, step.currentRound);
    EXPECT_EQ(progress.nextCardId, step.nextCardId);
    EXPECT_EQ(progress.correctCount, step.correct);
    EXPECT_EQ(progress.wrongCount, step.wrong);
    EXPECT_EQ(progress.masteredCount, step.mastered);
    EXPECT_EQ(progress.unlearnedCount, step.unlearned);
    // Wrong cards count as learned too: after the second step c1 is correct and c2 wrong, which
    // makes 2.
    EXPECT_EQ(progress.learnedCount, 3 - step.unlearned);
    EXPECT_EQ(progress.isComplete, step.mastered == 3);
    ASSERT_EQ(progress.cards.size(), 3u);
    EXPECT_EQ(progress.cards[0].order, 1);
    EXPECT_EQ(progress.cards[2].order, 3);
    EXPECT_EQ(progress.deckId, "d1");
  }
  // Complete: a further answer moves nothing.
  const auto after = applyLocalMustStudyAttempt(progress, cardOf(deck, "c1"), answer("c1", "A", 3));
  EXPECT_EQ(after.currentOrder, 2);
  EXPECT_EQ(after.currentRound, 3);
  EXPECT_TRUE(after.isComplete);
}

TEST(MustStudyRulesTest, AMasteredCardAnsweredWrongIsStudiedAgain) {
  const MustStudySnapshot deck = threeCardDeck();
  MustStudyProgress progress = deck.progress;
  progress.currentRound = 3;
  for (auto& state : progress.cards) {
    state = state.copyWith({.status = MustStudyStatus::mastered, .lastAttemptRound = 2, .lastCorrectRound = 2,
                            .consecutiveCorrectRounds = 2});
  }
  // c1 is not mastered and was answered in round 3 already; c3 stays mastered.
  progress.cards[1] = progress.cards[1].copyWith({.status = MustStudyStatus::correct, .lastAttemptRound = 3});
  ASSERT_EQ(progress.cards[1].cardId, "c1");
  // A is wrong for AC, so c2 loses its mastery, and this attempt also uses up its turn in round 3.
  // Only c3 is still mastered, as c1 was set back to correct above.
  const auto afterWrong = applyLocalMustStudyAttempt(progress, cardOf(deck, "c2"), answer("c2", "A", 3));
  EXPECT_EQ(stateOf(afterWrong, "c2").status, MustStudyStatus::wrong);
  EXPECT_EQ(afterWrong.masteredCount, 1);
  EXPECT_EQ(afterWrong.wrongCount, 1);
  EXPECT_FALSE(afterWrong.isComplete);
  // Every card not mastered was answered in round 3: round 4 starts with the wrong one.
  EXPECT_EQ(afterWrong.currentRound, 4);
  EXPECT_EQ(afterWrong.currentOrder, 2);
  EXPECT_EQ(afterWrong.nextCardId, "c2");
}

TEST(MustStudyRulesTest, StateChangesMarkFavouritesAndMoveTheCurrentCard) {
  struct Case {
    const char* name;
    MustStudyStateRequest request;
    qint64 currentOrder;
    std::optional<QString> nextCardId;
    std::vector<bool> favorites;  // by order
  };
  // Marking and moving are separate: moving to order 3 with c2 named does not mark c2. An order no
  // card has is still stored, as 5, with c1 as the next card.
  const Case cases[] = {
      {"a favourite", {.cardId = "c2", .isFavorite = true}, 1, "c1", {false, true, false}},
      {"a move", {.cardId = "c2", .currentOrder = 3}, 3, "c3", {false, false, false}},
      {"an order no card has", {.currentOrder = 5}, 5, "c1", {false, false, false}},
      {"a favourite without a card", {.isFavorite = true}, 1, "c1", {false, false, false}},
  };
  const MustStudySnapshot deck = threeCardDeck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto progress = applyLocalMustStudyState(deck.progress, c.request);
    EXPECT_EQ(progress.currentOrder, c.currentOrder);
    EXPECT_EQ(progress.currentRound, 1);
    EXPECT_EQ(progress.nextCardId, c.nextCardId);
    std::vector<bool> favorites;
    // The returned states are sorted by order, so c2 is the second entry here although it is the
    // third in the fixture.
    for (const auto& state : progress.cards) favorites.push_back(state.isFavorite);
    EXPECT_EQ(favorites, c.favorites);
    EXPECT_EQ(progress.unlearnedCount, 3);
  }
  auto favorite = deck.progress;
  favorite.cards[2].isFavorite = true;
  ASSERT_EQ(favorite.cards[2].cardId, "c2");
  // An explicit false removes the mark, while the request below that gives no value leaves it set.
  const auto unmarked = applyLocalMustStudyState(favorite, {.cardId = "c2", .isFavorite = false});
  EXPECT_FALSE(stateOf(unmarked, "c2").isFavorite);
  EXPECT_TRUE(stateOf(applyLocalMustStudyState(favorite, {.cardId = "c2"}), "c2").isFavorite);
}

TEST(MustStudyRulesTest, ReplayAppliesTheQueueAndSkipsWhatDoesNotBelongToTheDeck) {
  const MustStudySnapshot deck = threeCardDeck();
  // The server's progress: round 2, at card 2.
  MustStudyProgress server = deck.progress;
  for (const auto& [id, given] : {std::pair{"c1", "A"}, {"c2", "B"}, {"c3", "B"}}) {
    server = applyLocalMustStudyAttempt(server, cardOf(deck, id), answer(id, given, 1));
  }
  ASSERT_EQ(server.currentRound, 2);
  ASSERT_EQ(server.currentOrder, 2);

  // One event is a version behind and the other a version ahead. Both are skipped, so versions
  // must be equal.
  MustStudyAttemptRequest otherVersion = answer("c2", "AC", 2);
  otherVersion.contentVersion = kVersion - 1;
  MustStudyStateRequest oldFavorite{.cardId = "c1", .contentVersion = kVersion + 1, .currentOrder = 3,
                                    .isFavorite = true};
  const std::vector<MustStudyOfflineEvent> skipped = {
      MustStudyOfflineEvent::ofAttempt(answer("c9", "A", 2)),
      MustStudyOfflineEvent::ofAttempt(otherVersion),
      MustStudyOfflineEvent::ofState(oldFavorite),
      MustStudyOfflineEvent{.type = "state", .attempt = std::nullopt, .state = std::nullopt},
  };
  EXPECT_EQ(replayMustStudyEvents(deck, server, skipped), server);

  // An answer of round 1 that reached the queue late: only its card changes.
  const auto late = replayMustStudyEvents(deck, server, {MustStudyOfflineEvent::ofAttempt(answer("c2", "AC", 1))});
  // The late right answer replaces the wrong result of c2, yet the deck stays in round 2 at card
  // 2, because the answer belongs to a round already over.
  EXPECT_EQ(stateOf(late, "c2").status, MustStudyStatus::correct);
  EXPECT_EQ(stateOf(late, "c1"), stateOf(server, "c1"));
  EXPECT_EQ(stateOf(late, "c3"), stateOf(server, "c3"));
  EXPECT_EQ(late.currentOrder, 2);
  EXPECT_EQ(late.currentRound, 2);

  // The queue in order: favourite, then two answers of the current round, then a move.
  MustStudyStateRequest favorite{.cardId = "c3", .contentVersion = kVersion, .isFavorite = true};
  MustStudyStateRequest move{.contentVersion = kVersion, .currentOrder = 3};
  const std::vector<MustStudyOfflineEvent> queue = {
      MustStudyOfflineEvent::ofState(favorite),
      MustStudyOfflineEvent::ofAttempt(answer("c2", "CA", 2)),
      MustStudyOfflineEvent::ofAttempt(answer("c1", "A", 2)),
      MustStudyOfflineEvent::ofState(move),
  };
  // Applies the same four events one by one with the single rules. Replay must match this in queue
  // order, because an answer works on the progress the event before it left.
  MustStudyProgress expected = server;
  expected = applyLocalMustStudyState(expected, favorite);
  expected = applyLocalMustStudyAttempt(expected, cardOf(deck, "c2"), answer("c2", "CA", 2));
  expected = applyLocalMustStudyAttempt(expected, cardOf(deck, "c1"), answer("c1", "A", 2));
  expected = applyLocalMustStudyState(expected, move);
  const auto replayed = replayMustStudyEvents(deck, server, queue);
  EXPECT_EQ(replayed, expected);
  EXPECT_TRUE(stateOf(replayed, "c3").isFavorite);
  EXPECT_EQ(stateOf(replayed, "c1").status, MustStudyStatus::mastered);
  EXPECT_EQ(replayed.currentOrder, 3);
  EXPECT_EQ(replayed.nextCardId, "c3");
}

TEST(MustStudyRulesTest, AnAnswerIsRestoredOnlyInItsRoundForItsCardVersion) {
  const MustStudyCard quiz = card("c2", 2, "AC", {"A", "B", "C", "D"});
  const MustStudyCardState answered{.cardId = "c2", .order = 2, .contentHash = "hash-c2",
                                    .status = MustStudyStatus::wrong, .latestResult = "wrong", .lastAnswer = "AC",
                                    .lastAttemptRound = 2};
  // isCorrect is false although A and C are the quiz's right answer: the outcome is taken from the
  // stored "wrong" and not worked out again.
  const MustStudyRestoredAnswer ac{.selectedKeys = {"A", "C"}, .isCorrect = false};
  struct Case {
    const char* name;
    std::optional<MustStudyCardState> state;
    qint64 round;
    std::optional<MustStudyRestoredAnswer> restored;
  };
  // Restoring needs the exact round of the last attempt, a result of correct or wrong in upper or
  // lower case, and an answer that names an option. "c, a" is normalised and selects A and C; XZ
  // matches none of A to D and restores nothing.
  const Case cases[] = {
      {"in its round", answered, 2, ac},
      {"in an earlier round", answered, 1, std::nullopt},
      {"in a later round", answered, 3, std::nullopt},
      {"no state", std::nullopt, 2, std::nullopt},
      {"result none", answered.copyWith({.latestResult = "none"}), 2, std::nullopt},
      {"result in capitals", answered.copyWith({.latestResult = "CORRECT"}), 2,
       MustStudyRestoredAnswer{.selectedKeys = {"A", "C"}, .isCorrect = true}},
      {"an answer written loosely", answered.copyWith({.lastAnswer = "c, a"}), 2, ac},
      {"no answer", answered.copyWith({.lastAnswer = ""}), 2, std::nullopt},
      {"no option named", answered.copyWith({.lastAnswer = "XZ"}), 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restoreMustStudyAnswerForCurrentRound(quiz, c.state, c.round), c.restored);
  }
  // Round, result and answer all fit here. Only the hash differs from the quiz's "hash-c2", and
  // that alone prevents restoring.
  MustStudyCardState otherVersion = answered;
  otherVersion.contentHash = "hash-old";
  EXPECT_EQ(restoreMustStudyAnswerForCurrentRound(quiz, otherVersion, 2), std::nullopt);
}

}  // namespace
}  // namespace must_study_rules_test
}  // namespace pellbrook
