#pragma once

// The must-study decks: a server-chosen set of knowledge cards per subject,
// each with study text and one quiz, answered in rounds until every card is
// mastered. These records are the server's replies, the locally stored
// snapshot and event queue, and the bodies of the event upload alike.
//
// Every reader takes any JSON value and never throws: a missing or mistyped
// field takes its default. Writers keep the keys in a fixed order and write
// an absent optional value as null.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

// The learning state of one card.
enum class MustStudyStatus { unlearned, correct, wrong, mastered };

// The status's name as written to JSON ("unlearned", "correct", ...).
QString mustStudyStatusName(MustStudyStatus status);
// "correct", "wrong" and "mastered" in any case; anything else (absent too) is `unlearned`.
MustStudyStatus mustStudyStatusFromJson(const Json& value);

// A deck's header.
struct MustStudyDeck {
  QString id{};
  QString subjectId{};
  QString title{};
  QString subtitle{};
  QString description{};
  qint64 targetCount = 0;
  qint64 cardCount = 0;
  qint64 contentVersion = 0;
  QString manifestHash{};
  QStringList tags{};

  static MustStudyDeck fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyDeck&) const = default;
};

struct MustStudyKeyPoint {
  QString title{};
  QString detail{};  // shown through splitMustStudyDetail
  QStringList highlights{};

  static MustStudyKeyPoint fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyKeyPoint&) const = default;
};

struct MustStudyQuizOption {
  QString key{};  // "A", "B", ...
  QString contentHtml{};
  qint64 order = 0;

  static MustStudyQuizOption fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyQuizOption&) const = default;
};

struct MustStudyQuiz {
  QString stemHtml{};
  qint64 questionType = 0;
  QString rightAnswer{};  // the right option keys, compared after normalizeMustStudyAnswer
  std::vector<MustStudyQuizOption> options{};

  static MustStudyQuiz fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyQuiz&) const = default;
};

// One knowledge card; `order` is its 1-based place in the deck.
struct MustStudyCard {
  QString id{};
  qint64 order = 0;
  QString title{};
  QString subtitle{};
  std::vector<MustStudyKeyPoint> keyPoints{};
  QString mnemonic{};
  QString confusionTitle{};
  QString confusionContent{};
  QString sourceExcerpt{};  // HTML
  QString sourceReference{};
  QString questionId{};
  QString questionRowVersion{};
  MustStudyQuiz quiz{};
  QString contentHash{};

  static MustStudyCard fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyCard&) const = default;
};

struct MustStudyCardState;

// What MustStudyCardState::copyWith changes; a field left empty keeps its value.
struct MustStudyCardStateChanges {
  std::optional<MustStudyStatus> status{};
  std::optional<QString> latestResult{};
  std::optional<QString> lastAnswer{};
  std::optional<qint64> attemptCount{};
  std::optional<qint64> correctCount{};
  std::optional<qint64> wrongCount{};
  std::optional<qint64> lastAttemptRound{};
  std::optional<qint64> lastCorrectRound{};
  std::optional<qint64> consecutiveCorrectRounds{};
  std::optional<bool> isFavorite{};
  std::optional<QString> lastStudiedAt{};
};

// The learner's state of one card.
struct MustStudyCardState {
  QString cardId{};
  qint64 order = 0;
  QString contentHash{};  // of the card version this state belongs to
  MustStudyStatus status = MustStudyStatus::unlearned;
  QString latestResult = QStringLiteral("none");  // "none", "correct" or "wrong"
  QString lastAnswer{};                              // normalised
  qint64 attemptCount = 0;
  qint64 correctCount = 0;
  qint64 wrongCount = 0;
  qint64 lastAttemptRound = 0;   // the highest round the card was answered in
  qint64 lastCorrectRound = 0;   // the round of the last right answer
  qint64 consecutiveCorrectRounds = 0;  // right answers in distinct rounds since the last wrong one
  bool isFavorite = false;
  std::optional<QString> lastStudiedAt{};  // ISO 8601, UTC

  static MustStudyCardState fromJson(const Json& value);
  Json toJson() const;
  // The card's id, order and content hash never change.
  MustStudyCardState copyWith(const MustStudyCardStateChanges& changes) const;
  bool operator==(const MustStudyCardState&) const = default;
};

// What MustStudyProgress::copyWith changes; a field left empty keeps its value.
struct MustStudyProgressChanges {
  std::optional<std::vector<MustStudyCardState>> cards{};
  std::optional<qint64> currentOrder{};
  std::optional<qint64> currentRound{};
  std::optional<qint64> learnedCount{};
  std::optional<qint64> correctCount{};
  std::optional<qint64> wrongCount{};
  std::optional<qint64> masteredCount{};
  std::optional<qint64> unlearnedCount{};
  std::optional<bool> isComplete{};
  std::optional<QString> nextCardId{};
  bool clearNextCardId = false;  // wins over nextCardId
};

// The learner's progress through one deck version. The counters count cards
// by their present status, not answers.
struct MustStudyProgress {
  QString deckId{};
  qint64 contentVersion = 0;
  qint64 currentOrder = 0;
  qint64 currentRound = 1;
  qint64 learnedCount = 0;  // cards not unlearned
  qint64 correctCount = 0;
  qint64 wrongCount = 0;
  qint64 masteredCount = 0;
  qint64 unlearnedCount = 0;
  bool isComplete = false;
  std::optional<QString> nextCardId{};
  std::vector<MustStudyCardState> cards{};  // sorted by order once a learning rule ran

  static MustStudyProgress fromJson(const Json& value);
  Json toJson() const;
  // The deck id and content version never change.
  MustStudyProgress copyWith(const MustStudyProgressChanges& changes) const;
  bool operator==(const MustStudyProgress&) const = default;
};

// What is kept locally for one user and subject.
struct MustStudySnapshot {
  MustStudyDeck deck{};
  std::vector<MustStudyCard> cards{};
  MustStudyProgress progress{};
  QString savedAt{};  // ISO 8601, UTC

  static MustStudySnapshot fromJson(const Json& value);
  Json toJson() const;
  // Keeps the deck and cards, and the old savedAt when none is given.
  MustStudySnapshot copyWith(MustStudyProgress newProgress, std::optional<QString> newSavedAt = std::nullopt) const;
  bool operator==(const MustStudySnapshot&) const = default;
};

// The bootstrap reply; read only.
struct MustStudyBootstrapPayload {
  MustStudyDeck deck{};
  bool contentChanged = false;  // the cards came because the client's content is out of date
  std::vector<MustStudyCard> cards{};
  MustStudyProgress progress{};

  static MustStudyBootstrapPayload fromJson(const Json& value);
  bool operator==(const MustStudyBootstrapPayload&) const = default;
};

// One answer, as queued and uploaded.
struct MustStudyAttemptRequest {
  QString clientEventId{};
  QString deckId{};
  QString cardId{};
  qint64 contentVersion = 0;
  QString answer{};  // as the learner gave it
  qint64 round = 0;
  qint64 elapsedMilliseconds = 0;
  QString answeredAt{};  // ISO 8601, UTC

  static MustStudyAttemptRequest fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyAttemptRequest&) const = default;
};

// A change of favourite or of the current card, as queued and uploaded.
struct MustStudyStateRequest {
  QString clientEventId{};
  QString deckId{};
  std::optional<QString> cardId{};
  qint64 contentVersion = 0;
  std::optional<qint64> currentOrder{};
  std::optional<bool> isFavorite{};
  QString occurredAt{};  // ISO 8601, UTC

  static MustStudyStateRequest fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyStateRequest&) const = default;
};

// One entry of the offline event queue: an answer or a state change, the one
// its type names.
struct MustStudyOfflineEvent {
  QString type{};  // "attempt" or "state"
  std::optional<MustStudyAttemptRequest> attempt{};
  std::optional<MustStudyStateRequest> state{};

  static MustStudyOfflineEvent ofAttempt(MustStudyAttemptRequest request);
  static MustStudyOfflineEvent ofState(MustStudyStateRequest request);
  // The request's clientEventId.
  QString id() const;
  static MustStudyOfflineEvent fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const MustStudyOfflineEvent&) const = default;
};

// The server's verdict on one uploaded event; read only.
struct MustStudyBatchItem {
  QString clientEventId{};
  bool success = false;
  std::optional<QString> error{};
  std::optional<MustStudyProgress> progress{};

  static MustStudyBatchItem fromJson(const Json& value);
  bool operator==(const MustStudyBatchItem&) const = default;
};

}  // namespace pellbrook
