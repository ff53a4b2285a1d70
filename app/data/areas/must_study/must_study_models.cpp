/*
 * Turns the must-study records into JSON and back, and makes changed copies of them. Reading
 * starts at a record's fromJson, which fetches each field by name and passes it through a small
 * set of lenient readers, so the rules for absent or odd values sit in one place; nested records
 * call one another's fromJson. Writing runs the other way through toJson and the two list writers.
 * Nothing here keeps state between calls or touches storage, so the functions can be called in any
 * order, and copyWith leaves its source unchanged.
 */
#include "data/areas/must_study/must_study_models.h"

#include <utility>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// --- lenient readers: each takes a field's value (fieldOrNull) -------------------------

// The value's text form; the fallback for null, an empty text and "null" in any case.
QString readString(const Json& value, const QString& fallback = QString()) {
  if (value.is_null()) return fallback;
  const QString text = textForm(value);
  // The whole text has to match: "NULL" gives the fallback, while "nullable" is kept as it stands.
  if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return fallback;
  return text;
}

// Relies on readString's empty fallback, so null, "" and "null" all end as nullopt. A caller that
// gets a value can therefore count on it not being empty.
std::optional<QString> readNullableString(const Json& value) {
  QString text = readString(value);
  return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

// The fallback stands in only when lenientInteger finds no number. A number that was read as 0
// stays 0, even where the fallback is 1.
qint64 readInteger(const Json& value, qint64 fallback = 0) { return lenientInteger(value).value_or(fallback); }

// Merges "absent" with false. Where the two must stay apart, as in MustStudyStateRequest,
// lenientBool is called directly instead.
bool readBoolean(const Json& value) { return lenientBool(value).value_or(false); }

// An object as it is; anything else reads as an empty object.
const Json& objectOrEmpty(const Json& value) {
  // Static because a reference is returned: a local empty object would be gone before the caller
  // could read it. The other branch returns the argument itself, so the caller's value must
  // outlive the use of the result.
  static const Json kEmpty = Json::object();
  return value.is_object() ? value : kEmpty;
}

// Unlike objectOrEmpty, this lets the caller tell a missing object from an empty one. The pointer
// refers to the argument and holds no copy, so it is good only as long as that value lives.
const Json* objectOrNull(const Json& value) { return value.is_object() ? &value : nullptr; }

// The objects of a list, each read as a Record; anything else in it is skipped.
template <class Record>
std::vector<Record> readObjectList(const Json& value) {
  std::vector<Record> records;
  // Looping over a JSON object would visit its member values, so only a real array gets past this
  // point.
  if (!value.is_array()) return records;
  for (const Json& element : value) {
    // An empty object still counts as a record and comes out with every field at its default. The
    // list [{}, 5, null] therefore gives one record, not none and not three.
    if (element.is_object()) records.push_back(Record::fromJson(element));
  }
  return records;
}

// Elements go through readString, so null, "" and "null" drop out while the others keep their
// order: ["a", null, "", "b"] gives "a", "b". Positions in the result need not match positions in
// the JSON.
QStringList readStringList(const Json& value) {
  QStringList texts;
  if (!value.is_array()) return texts;
  for (const Json& element : value) {
    QString text = readString(element);
    if (!text.isEmpty()) texts.append(std::move(text));
  }
  return texts;
}

// --- writers ---------------------------------------------------------------------------

Json jsonTexts(const QStringList& values) {
  // Starting from an explicit array makes an empty list come out as []. A default-constructed
  // value would stay null when nothing is pushed.
  Json list = Json::array();
  for (const QString& value : values) list.push_back(value.toStdString());
  return list;
}

// Counterpart of readObjectList; the element type only needs a const toJson(). Order is kept, and
// an empty vector is written as [].
template <class Record>
Json jsonRecords(const std::vector<Record>& values) {
  Json list = Json::array();
  for (const Record& value : values) list.push_back(value.toJson());
  return list;
}

// Presence decides, not the value: a replacement holding 0, false or an empty text still
// overwrites the target. Only an empty optional leaves it alone.
template <class T>
void keepOrReplace(T& target, const std::optional<T>& replacement) {
  if (replacement) target = *replacement;
}

}  // namespace

// These names are also what mustStudyStatusFromJson compares against, so both directions stay in
// step. They must stay lower case, because the reader lowers its input first. The return after the
// switch serves `unlearned` and any value outside the enumerators.
QString mustStudyStatusName(MustStudyStatus status) {
  switch (status) {
    case MustStudyStatus::correct:
      return QStringLiteral("correct");
    case MustStudyStatus::wrong:
      return QStringLiteral("wrong");
    case MustStudyStatus::mastered:
      return QStringLiteral("mastered");
    case MustStudyStatus::unlearned:
      break;
  }
  return QStringLiteral("unlearned");
}

// Tries the three names in turn, so "MASTERED" is lowered to "mastered" and found on the third
// try. `unlearned` needs no entry because it is the result when nothing matches. A new status has
// to be added to this list as well, or it would be written by name and read back as `unlearned`.
MustStudyStatus mustStudyStatusFromJson(const Json& value) {
  const QString name = readString(value).toLower();
  for (const auto status : {MustStudyStatus::correct, MustStudyStatus::wrong, MustStudyStatus::mastered}) {
    if (name == mustStudyStatusName(status)) return status;
  }
  return MustStudyStatus::unlearned;
}

// The designated initialisers have to follow the order in which the struct declares its fields.
// cardCount is taken as given here; storeBootstrap in the repository compares it with the cards
// actually held.
MustStudyDeck MustStudyDeck::fromJson(const Json& value) {
  return {
      .id = readString(fieldOrNull(value, "id")),
      .subjectId = readString(fieldOrNull(value, "subjectId")),
      .title = readString(fieldOrNull(value, "title")),
      .subtitle = readString(fieldOrNull(value, "subtitle")),
      .description = readString(fieldOrNull(value, "description")),
      .targetCount = readInteger(fieldOrNull(value, "targetCount")),
      .cardCount = readInteger(fieldOrNull(value, "cardCount")),
      .contentVersion = readInteger(fieldOrNull(value, "contentVersion")),
      .manifestHash = readString(fieldOrNull(value, "manifestHash")),
      .tags = readStringList(fieldOrNull(value, "tags")),
  };
}

// A braced list becomes a JSON object only because each entry is a pair that begins with a text.
// An entry of another shape would turn the whole value into an array.
Json MustStudyDeck::toJson() const {
  return {
      {"id", toStd(id)},
      {"subjectId", toStd(subjectId)},
      {"title", toStd(title)},
      {"subtitle", toStd(subtitle)},
      {"description", toStd(description)},
      {"targetCount", targetCount},
      {"cardCount", cardCount},
      {"contentVersion", contentVersion},
      {"manifestHash", toStd(manifestHash)},
      {"tags", jsonTexts(tags)},
  };
}

MustStudyKeyPoint MustStudyKeyPoint::fromJson(const Json& value) {
  return {
      .title = readString(fieldOrNull(value, "title")),
      .detail = readString(fieldOrNull(value, "detail")),
      .highlights = readStringList(fieldOrNull(value, "highlights")),
  };
}

Json MustStudyKeyPoint::toJson() const {
  return {{"title", toStd(title)}, {"detail", toStd(detail)}, {"highlights", jsonTexts(highlights)}};
}

MustStudyQuizOption MustStudyQuizOption::fromJson(const Json& value) {
  return {
      .key = readString(fieldOrNull(value, "key")),
      .contentHtml = readString(fieldOrNull(value, "contentHtml")),
      .order = readInteger(fieldOrNull(value, "order")),
  };
}

Json MustStudyQuizOption::toJson() const {
  return {{"key", toStd(key)}, {"contentHtml", toStd(contentHtml)}, {"order", order}};
}

// Options stay in the order in which they stand in the JSON. Their `order` field is read along
// with them but does not sort anything here.
MustStudyQuiz MustStudyQuiz::fromJson(const Json& value) {
  return {
      .stemHtml = readString(fieldOrNull(value, "stemHtml")),
      .questionType = readInteger(fieldOrNull(value, "questionType")),
      .rightAnswer = readString(fieldOrNull(value, "rightAnswer")),
      .options = readObjectList<MustStudyQuizOption>(fieldOrNull(value, "options")),
  };
}

Json MustStudyQuiz::toJson() const {
  return {
      {"stemHtml", toStd(stemHtml)},
      {"questionType", questionType},
      {"rightAnswer", toStd(rightAnswer)},
      {"options", jsonRecords(options)},
  };
}

// A card without a quiz object still gets a quiz, with no options and an empty right answer, so
// users of the card need no null check but may meet an empty quiz. Key points that are not objects
// are dropped without rejecting the card.
MustStudyCard MustStudyCard::fromJson(const Json& value) {
  return {
      .id = readString(fieldOrNull(value, "id")),
      .order = readInteger(fieldOrNull(value, "order")),
      .title = readString(fieldOrNull(value, "title")),
      .subtitle = readString(fieldOrNull(value, "subtitle")),
      .keyPoints = readObjectList<MustStudyKeyPoint>(fieldOrNull(value, "keyPoints")),
      .mnemonic = readString(fieldOrNull(value, "mnemonic")),
      .confusionTitle = readString(fieldOrNull(value, "confusionTitle")),
      .confusionContent = readString(fieldOrNull(value, "confusionContent")),
      .sourceExcerpt = readString(fieldOrNull(value, "sourceExcerpt")),
      .sourceReference = readString(fieldOrNull(value, "sourceReference")),
      .questionId = readString(fieldOrNull(value, "questionId")),
      .questionRowVersion = readString(fieldOrNull(value, "questionRowVersion")),
      .quiz = MustStudyQuiz::fromJson(objectOrEmpty(fieldOrNull(value, "quiz"))),
      .contentHash = readString(fieldOrNull(value, "contentHash")),
  };
}

// Empty texts and lists are written too, so a stored card always carries the full set of keys.
Json MustStudyCard::toJson() const {
  return {
      {"id", toStd(id)},
      {"order", order},
      {"title", toStd(title)},
      {"subtitle", toStd(subtitle)},
      {"keyPoints", jsonRecords(keyPoints)},
      {"mnemonic", toStd(mnemonic)},
      {"confusionTitle", toStd(confusionTitle)},
      {"confusionContent", toStd(confusionContent)},
      {"sourceExcerpt", toStd(sourceExcerpt)},
      {"sourceReference", toStd(sourceReference)},
      {"questionId", toStd(questionId)},
      {"questionRowVersion", toStd(questionRowVersion)},
      {"quiz", quiz.toJson()},
      {"contentHash", toStd(contentHash)},
  };
}

// latestResult has its own fallback: null, "" and "null" all read as "none", which matches the
// struct's default. The counters are taken one by one as they come; nothing checks that
// attemptCount agrees with correctCount and wrongCount.
MustStudyCardState MustStudyCardState::fromJson(const Json& value) {
  return {
      .cardId = readString(fieldOrNull(value, "cardId")),
      .order = readInteger(fieldOrNull(value, "order")),
      .contentHash = readString(fieldOrNull(value, "contentHash")),
      .status = mustStudyStatusFromJson(fieldOrNull(value, "status")),
      .latestResult = readString(fieldOrNull(value, "latestResult"), QStringLiteral("none")),
      .lastAnswer = readString(fieldOrNull(value, "lastAnswer")),
      .attemptCount = readInteger(fieldOrNull(value, "attemptCount")),
      .correctCount = readInteger(fieldOrNull(value, "correctCount")),
      .wrongCount = readInteger(fieldOrNull(value, "wrongCount")),
      .lastAttemptRound = readInteger(fieldOrNull(value, "lastAttemptRound")),
      .lastCorrectRound = readInteger(fieldOrNull(value, "lastCorrectRound")),
      .consecutiveCorrectRounds = readInteger(fieldOrNull(value, "consecutiveCorrectRounds")),
      .isFavorite = readBoolean(fieldOrNull(value, "isFavorite")),
      .lastStudiedAt = readNullableString(fieldOrNull(value, "lastStudiedAt")),
  };
}

// The status goes out by name and not by number, so reordering the enumerators would not change
// the meaning of stored data. An absent lastStudiedAt is written as null, which readNullableString
// turns back into an absent value.
Json MustStudyCardState::toJson() const {
  return {
      {"cardId", toStd(cardId)},
      {"order", order},
      {"contentHash", toStd(contentHash)},
      {"status", toStd(mustStudyStatusName(status))},
      {"latestResult", toStd(latestResult)},
      {"lastAnswer", toStd(lastAnswer)},
      {"attemptCount", attemptCount},
      {"correctCount", correctCount},
      {"wrongCount", wrongCount},
      {"lastAttemptRound", lastAttemptRound},
      {"lastCorrectRound", lastCorrectRound},
      {"consecutiveCorrectRounds", consecutiveCorrectRounds},
      {"isFavorite", isFavorite},
      {"lastStudiedAt", textOrNull(lastStudiedAt)},
  };
}

// Starts from a full copy and overwrites only what the changes carry. The values are absolute: to
// raise attemptCount from 2 by one, the caller passes 3, because nothing is added here.
MustStudyCardState MustStudyCardState::copyWith(const MustStudyCardStateChanges& changes) const {
  MustStudyCardState copy = *this;
  keepOrReplace(copy.status, changes.status);
  keepOrReplace(copy.latestResult, changes.latestResult);
  keepOrReplace(copy.lastAnswer, changes.lastAnswer);
  keepOrReplace(copy.attemptCount, changes.attemptCount);
  keepOrReplace(copy.correctCount, changes.correctCount);
  keepOrReplace(copy.wrongCount, changes.wrongCount);
  keepOrReplace(copy.lastAttemptRound, changes.lastAttemptRound);
  keepOrReplace(copy.lastCorrectRound, changes.lastCorrectRound);
  keepOrReplace(copy.consecutiveCorrectRounds, changes.consecutiveCorrectRounds);
  keepOrReplace(copy.isFavorite, changes.isFavorite);
  // The target is itself optional, so keepOrReplace cannot be used: its T would have to be both
  // QString and optional<QString>. The time can be set or kept this way, but not cleared.
  if (changes.lastStudiedAt) copy.lastStudiedAt = changes.lastStudiedAt;
  return copy;
}

// currentRound is the one number here that falls back to 1, since rounds start there; an empty
// object thus gives round 1 with all counters at 0. The counters are read as sent and are not
// recounted from the cards.
MustStudyProgress MustStudyProgress::fromJson(const Json& value) {
  return {
      .deckId = readString(fieldOrNull(value, "deckId")),
      .contentVersion = readInteger(fieldOrNull(value, "contentVersion")),
      .currentOrder = readInteger(fieldOrNull(value, "currentOrder")),
      .currentRound = readInteger(fieldOrNull(value, "currentRound"), 1),
      .learnedCount = readInteger(fieldOrNull(value, "learnedCount")),
      .correctCount = readInteger(fieldOrNull(value, "correctCount")),
      .wrongCount = readInteger(fieldOrNull(value, "wrongCount")),
      .masteredCount = readInteger(fieldOrNull(value, "masteredCount")),
      .unlearnedCount = readInteger(fieldOrNull(value, "unlearnedCount")),
      .isComplete = readBoolean(fieldOrNull(value, "isComplete")),
      .nextCardId = readNullableString(fieldOrNull(value, "nextCardId")),
      .cards = readObjectList<MustStudyCardState>(fieldOrNull(value, "cards")),
  };
}

Json MustStudyProgress::toJson() const {
  return {
      {"deckId", toStd(deckId)},
      {"contentVersion", contentVersion},
      {"currentOrder", currentOrder},
      {"currentRound", currentRound},
      {"learnedCount", learnedCount},
      {"correctCount", correctCount},
      {"wrongCount", wrongCount},
      {"masteredCount", masteredCount},
      {"unlearnedCount", unlearnedCount},
      {"isComplete", isComplete},
      {"nextCardId", textOrNull(nextCardId)},
      {"cards", jsonRecords(cards)},
  };
}

// A given card list replaces the old one as a whole; there is no merging by card. The counters,
// isComplete and nextCardId do not follow from it by themselves, so the caller has to pass values
// that fit the new list.
MustStudyProgress MustStudyProgress::copyWith(const MustStudyProgressChanges& changes) const {
  MustStudyProgress copy = *this;
  keepOrReplace(copy.cards, changes.cards);
  keepOrReplace(copy.currentOrder, changes.currentOrder);
  keepOrReplace(copy.currentRound, changes.currentRound);
  keepOrReplace(copy.learnedCount, changes.learnedCount);
  keepOrReplace(copy.correctCount, changes.correctCount);
  keepOrReplace(copy.wrongCount, changes.wrongCount);
  keepOrReplace(copy.masteredCount, changes.masteredCount);
  keepOrReplace(copy.unlearnedCount, changes.unlearnedCount);
  keepOrReplace(copy.isComplete, changes.isComplete);
  // An empty nextCardId already means "keep", so removing the id needs a flag of its own. With the
  // flag set and nextCardId holding "c7", the copy ends up with no next card.
  if (changes.clearNextCardId) {
    copy.nextCardId.reset();
  } else if (changes.nextCardId) {
    copy.nextCardId = changes.nextCardId;
  }
  return copy;
}

// The parts are read independently: an unreadable deck leaves the cards and progress intact, and
// the other way round. Nothing here checks that the three belong together.
MustStudySnapshot MustStudySnapshot::fromJson(const Json& value) {
  return {
      .deck = MustStudyDeck::fromJson(objectOrEmpty(fieldOrNull(value, "deck"))),
      .cards = readObjectList<MustStudyCard>(fieldOrNull(value, "cards")),
      .progress = MustStudyProgress::fromJson(objectOrEmpty(fieldOrNull(value, "progress"))),
      .savedAt = readString(fieldOrNull(value, "savedAt")),
  };
}

Json MustStudySnapshot::toJson() const {
  return {{"deck", deck.toJson()}, {"cards", jsonRecords(cards)}, {"progress", progress.toJson()}, {"savedAt", toStd(savedAt)}};
}

// Both arguments are taken by value and moved into the copy. The new progress is not compared with
// the deck, so the caller must pass one made for the same deck and version.
MustStudySnapshot MustStudySnapshot::copyWith(MustStudyProgress newProgress, std::optional<QString> newSavedAt) const {
  MustStudySnapshot copy = *this;
  copy.progress = std::move(newProgress);
  if (newSavedAt) copy.savedAt = std::move(*newSavedAt);
  return copy;
}

// A missing contentChanged reads as false, and storeBootstrap then uses the locally held cards and
// ignores any in the payload.
MustStudyBootstrapPayload MustStudyBootstrapPayload::fromJson(const Json& value) {
  return {
      .deck = MustStudyDeck::fromJson(objectOrEmpty(fieldOrNull(value, "deck"))),
      .contentChanged = readBoolean(fieldOrNull(value, "contentChanged")),
      .cards = readObjectList<MustStudyCard>(fieldOrNull(value, "cards")),
      .progress = MustStudyProgress::fromJson(objectOrEmpty(fieldOrNull(value, "progress"))),
  };
}

// A missing round reads as 0 here, not as 1 as in MustStudyProgress: the event records what was
// sent and does not assume a first round.
MustStudyAttemptRequest MustStudyAttemptRequest::fromJson(const Json& value) {
  return {
      .clientEventId = readString(fieldOrNull(value, "clientEventId")),
      .deckId = readString(fieldOrNull(value, "deckId")),
      .cardId = readString(fieldOrNull(value, "cardId")),
      .contentVersion = readInteger(fieldOrNull(value, "contentVersion")),
      .answer = readString(fieldOrNull(value, "answer")),
      .round = readInteger(fieldOrNull(value, "round")),
      .elapsedMilliseconds = readInteger(fieldOrNull(value, "elapsedMilliseconds")),
      .answeredAt = readString(fieldOrNull(value, "answeredAt")),
  };
}

Json MustStudyAttemptRequest::toJson() const {
  return {
      {"clientEventId", toStd(clientEventId)},
      {"deckId", toStd(deckId)},
      {"cardId", toStd(cardId)},
      {"contentVersion", contentVersion},
      {"answer", toStd(answer)},
      {"round", round},
      {"elapsedMilliseconds", elapsedMilliseconds},
      {"answeredAt", toStd(answeredAt)},
  };
}

// currentOrder and isFavorite keep "not given" apart from 0 and false. If readBoolean were used,
// an event that only moves the current card would read back as one that also removes the favourite
// mark.
MustStudyStateRequest MustStudyStateRequest::fromJson(const Json& value) {
  return {
      .clientEventId = readString(fieldOrNull(value, "clientEventId")),
      .deckId = readString(fieldOrNull(value, "deckId")),
      .cardId = readNullableString(fieldOrNull(value, "cardId")),
      .contentVersion = readInteger(fieldOrNull(value, "contentVersion")),
      .currentOrder = lenientInteger(fieldOrNull(value, "currentOrder")),
      .isFavorite = lenientBool(fieldOrNull(value, "isFavorite")),
      .occurredAt = readString(fieldOrNull(value, "occurredAt")),
  };
}

// A change of position carries a null cardId and isFavorite, and a favourite change a null
// currentOrder, so a reader can tell which part was meant.
Json MustStudyStateRequest::toJson() const {
  return {
      {"clientEventId", toStd(clientEventId)},
      {"deckId", toStd(deckId)},
      {"cardId", textOrNull(cardId)},
      {"contentVersion", contentVersion},
      {"currentOrder", valueOrNull(currentOrder)},
      {"isFavorite", valueOrNull(isFavorite)},
      {"occurredAt", toStd(occurredAt)},
  };
}

// The two factories keep type and the filled request in agreement. toJson writes them separately,
// so an event filled by hand could name one kind and carry the other.
MustStudyOfflineEvent MustStudyOfflineEvent::ofAttempt(MustStudyAttemptRequest request) {
  return {.type = QStringLiteral("attempt"), .attempt = std::move(request), .state = std::nullopt};
}

MustStudyOfflineEvent MustStudyOfflineEvent::ofState(MustStudyStateRequest request) {
  return {.type = QStringLiteral("state"), .attempt = std::nullopt, .state = std::move(request)};
}

// This id links a queued event to the server's item about it; the repository compares it when
// checking a reply and when clearing the queue. It is empty if neither request is present.
QString MustStudyOfflineEvent::id() const {
  if (attempt) return attempt->clientEventId;
  return state ? state->clientEventId : QString();
}

MustStudyOfflineEvent MustStudyOfflineEvent::fromJson(const Json& value) {
  // Any type but an attempt is a state change.
  if (readString(fieldOrNull(value, "type")).toLower() == QLatin1String("attempt")) {
    // Going through the factory also normalises the type: "ATTEMPT" in the JSON becomes "attempt".
    // If the attempt object is missing, the event carries a request of defaults, with an empty id.
    return ofAttempt(MustStudyAttemptRequest::fromJson(objectOrEmpty(fieldOrNull(value, "attempt"))));
  }
  return ofState(MustStudyStateRequest::fromJson(objectOrEmpty(fieldOrNull(value, "state"))));
}

// Only the request that is present gets a key; the other is left out and not written as null.
Json MustStudyOfflineEvent::toJson() const {
  Json json = {{"type", toStd(type)}};
  if (attempt) json["attempt"] = attempt->toJson();
  if (state) json["state"] = state->toJson();
  return json;
}

MustStudyBatchItem MustStudyBatchItem::fromJson(const Json& value) {
  // The verdict's progress sits in the answer's result, else in the state change's.
  std::optional<MustStudyProgress> progress;
  // The order of the keys is the priority, and the first progress object found ends the search. If
  // "attempt" is an object without progress and "state" has one, the one from "state" is used.
  for (const char* key : {"attempt", "state"}) {
    const Json* result = objectOrNull(fieldOrNull(value, key));
    // objectOrNull matters here: with objectOrEmpty, a verdict without progress would yield one
    // full of zeros, and the repository would take that for the server's count.
    const Json* found = result ? objectOrNull(fieldOrNull(*result, "progress")) : nullptr;
    if (found) {
      progress = MustStudyProgress::fromJson(*found);
      break;
    }
  }
  // A missing success reads as false, so the repository treats such an item as refused unless its
  // error text marks it as stale.
  return {
      .clientEventId = readString(fieldOrNull(value, "clientEventId")),
      .success = readBoolean(fieldOrNull(value, "success")),
      .error = readNullableString(fieldOrNull(value, "error")),
      .progress = std::move(progress),
  };
}

}  // namespace pellbrook
