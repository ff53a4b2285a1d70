/*
 * Builds must-study data whose parts agree with each other: a deck with its progress, an answer
 * event that fits the default deck, and the JSON replies for both. Ids, orders, version and
 * content hashes are repeated between cards and progress, so a change to one side has to be made
 * on the other. The replies are made with the models' own toJson, and an item is tied to its event
 * by the client event id.
 */
#pragma once

// Must-study decks, events and server replies written by hand for tests and
// benchmarks.
#include <QString>

#include <vector>

#include "core/json/json.h"
#include "data/areas/must_study/must_study_models.h"

namespace pellbrook::test {

// A consistent deck of `cards` cards (ids "c1"..., orders 1..., right answer
// "A") for `subjectId`, at content version `version`, with fresh progress.
inline MustStudySnapshot mustStudyDeck(int cards, const QString& subjectId = QStringLiteral("sub-1"),
                                       qint64 version = 1, const QString& deckId = QStringLiteral("deck-1")) {
  MustStudySnapshot snapshot;
  // The hash follows the version: version 2 gives "hash-v2", so decks of two versions differ in
  // both fields.
  snapshot.deck = MustStudyDeck{.id = deckId,
                                .subjectId = subjectId,
                                .title = QStringLiteral("必背题"),
                                .targetCount = cards,
                                .cardCount = cards,
                                .contentVersion = version,
                                .manifestHash = QStringLiteral("hash-v%1").arg(version)};
  // Nothing is learned yet, so the unlearned count equals the number of cards and the current
  // order is the first card's.
  snapshot.progress.deckId = deckId;
  snapshot.progress.contentVersion = version;
  snapshot.progress.currentOrder = 1;
  snapshot.progress.unlearnedCount = cards;
  // Orders count from 1 while the vector counts from 0: cards[0] is "c1" with order 1.
  for (int i = 1; i <= cards; ++i) {
    MustStudyCard card;
    card.id = QStringLiteral("c%1").arg(i);
    card.order = i;
    card.title = QStringLiteral("第 %1 题").arg(i);
    card.quiz.rightAnswer = QStringLiteral("A");
    card.quiz.options = {MustStudyQuizOption{.key = QStringLiteral("A"), .contentHtml = QStringLiteral("对"), .order = 1},
                         MustStudyQuizOption{.key = QStringLiteral("B"), .contentHtml = QStringLiteral("错"), .order = 2}};
    // Made from card number and version: card 3 has "h3-v1" in version 1 and "h3-v2" in version 2,
    // so a new version changes the hash of every card.
    card.contentHash = QStringLiteral("h%1-v%2").arg(i).arg(version);
    snapshot.cards.push_back(card);
    // The state copies id, order and hash from its card, and lands at the same index in
    // progress.cards as the card does in cards.
    MustStudyCardState state;
    state.cardId = card.id;
    state.order = i;
    state.contentHash = card.contentHash;
    snapshot.progress.cards.push_back(state);
  }
  // Fixed whatever `cards` is, so it names an existing card only for a deck of at least one.
  snapshot.progress.nextCardId = QStringLiteral("c1");
  snapshot.savedAt = QStringLiteral("2026-01-01T00:00:00.000Z");
  return snapshot;
}

// A queued answer to `cardId` of deck-1 version 1.
inline MustStudyOfflineEvent mustStudyAnswer(const QString& id, const QString& cardId = QStringLiteral("c1"),
                                             const QString& answer = QStringLiteral("A"),
                                             const QString& deckId = QStringLiteral("deck-1")) {
  // The version stays 1 even when the deck under test was built with a higher one. The answer time
  // lies one second after the deck's savedAt, in line with the 1000 ms elapsed.
  return MustStudyOfflineEvent::ofAttempt(MustStudyAttemptRequest{.clientEventId = id,
                                                                  .deckId = deckId,
                                                                  .cardId = cardId,
                                                                  .contentVersion = 1,
                                                                  .answer = answer,
                                                                  .round = 1,
                                                                  .elapsedMilliseconds = 1000,
                                                                  .answeredAt = QStringLiteral("2026-01-01T00:00:01.000Z")});
}

// The bootstrap payload a server sends for `snapshot` (cards only when `withCards`).
inline Json mustStudyBootstrapReply(const MustStudySnapshot& snapshot, bool withCards) {
  Json cards = Json::array();
  if (withCards) {
    for (const auto& card : snapshot.cards) cards.push_back(card.toJson());
  }
  // Without cards the reply still has a "cards" key, holding an empty array, and contentChanged is
  // false.
  return Json{{"deck", snapshot.deck.toJson()},
              {"contentChanged", withCards},
              {"cards", cards},
              {"progress", snapshot.progress.toJson()}};
}

// A batch item: accepted with `progress`, or refused with `error`.
inline Json mustStudyItem(const QString& id, bool success, const QString& error = {},
                          const std::optional<MustStudyProgress>& progress = std::nullopt) {
  Json item{{"clientEventId", toStd(id)}, {"success", success}};
  // The "error" key is present in both cases, null when `error` is empty; "attempt" is added only
  // when a progress is given.
  item["error"] = error.isEmpty() ? Json() : Json(toStd(error));
  if (progress) item["attempt"] = Json{{"progress", progress->toJson()}};
  return item;
}

}  // namespace pellbrook::test
