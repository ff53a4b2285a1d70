/*
 * Turns JSON into the must-study records and back, and makes changed copies of them. Each fromJson
 * fetches a field by key and passes it to a lenient reader, which gives a default instead of
 * failing, so a damaged or partial object still yields a whole record. Nested objects and lists go
 * through the nested type's own fromJson, and the toJson methods write under the same keys. The
 * copyWith methods leave the original untouched and replace only what the change set carries.
 * Offline events wrap either an answer or a state change, and a batch item carries the verdict for
 * one event.
 */
#include "data/models/must_study/must_study_models.h"

#include <utility>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// --- lenient field readers: each takes the field's value (null when absent) -----------

const Json& field(const Json& map, const char* key) {
  // Static because the function returns a reference: a local null would be gone before the reader
  // looked at it.
  static const Json kAbsent;
  const Json* value = presentField(map, key);
  return value ? *value : kAbsent;
}

// The value's text form; the fallback for null, an empty text and "null" in any case.
QString readString(const Json& value, const QString& fallback = QString()) {
  // Null is sorted out before the text form is taken. The later test catches texts such as "NULL",
  // so a null that was once turned into text does not show up as a word on a card.
  if (value.is_null()) return fallback;
  const QString text = textForm(value);
  if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return fallback;
  return text;
}

// readString falls back to an empty text here, so absent, null, "" and "null" all become nullopt.
// A returned optional therefore never holds an empty text.
std::optional<QString> readNullableString(const Json& value) {
  QString text = readString(value);
  return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

// The fallback stands in whenever lenientInteger gives no number, so a caller cannot tell an
// unreadable value from an absent one.
qint64 readInteger(const Json& value, qint64 fallback = 0) { return lenientInteger(value).value_or(fallback); }

// No reading counts as false. Where "not given" must stay distinct from false, as in
// MustStudyStateRequest, lenientBool is called directly.
bool readBoolean(const Json& value) { return lenientBool(value).value_or(false); }

// An object as it is; anything else reads as an empty object.
const Json& objectOrEmpty(const Json& value) {
  // Static for the same reason as kAbsent. With an empty object a nested fromJson runs as usual
  // and fills its record with defaults, so callers need no branch for a missing part.
  static const Json kEmpty = Json::object();
  return value.is_object() ? value : kEmpty;
}

// The pointer leads into the caller's value and lives no longer than it does. Unlike
// objectOrEmpty, this keeps a missing object apart from an empty one.
const Json* objectOrNull(const Json& value) { return value.is_object() ? &value : nullptr; }

// The objects of a list, each read as a Record; anything else in it is skipped.
template <class Record>
std::vector<Record> readObjectList(const Json& value) {
  // Anything but an array gives an empty list, the same result as an empty array.
  std::vector<Record> records;
  if (!value.is_array()) return records;
  for (const Json& element : value) {
    // The order of the list is kept but positions may shift: [{...}, 5, null, {...}] gives two
    // records, the second from index 3.
    if (element.is_object()) records.push_back(Record::fromJson(element));
  }
  return records;
}

// Elements without usable text are dropped: ["a", null, "", "NULL", "b"] gives "a" and "b".
// Indexes in the result need not match those in the JSON.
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

Json jsonText(const QString& value) { return value.toStdString(); }

// Starts as an explicit array, since a default Json is null and an empty list would otherwise be
// written as null instead of [].
Json jsonTexts(const QStringList& values) {
  Json list = Json::array();
  for (const QString& value : values) list.push_back(value.toStdString());
  return list;
}

// Works for a type whose toJson gives a Json. As in jsonTexts, an empty list is written as [].
template <class Record>
Json jsonRecords(const std::vector<Record>& values) {
  Json list = Json::array();
  for (const Record& value : values) list.push_back(value.toJson());
  return list;
}

// Keeps the key in the object with a null value when nothing is set. It serves numbers and flags,
// which Json takes directly; optional texts go through textOrNull instead.
template <class T>
Json valueOrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// An empty replacement means "leave as it is", so a change set cannot clear a field through this
// helper. Fields that can be empty themselves get their own handling in the copyWith methods.
template <class T>
void keepOrReplace(T& target, const std::optional<T>& replacement) {
  if (replacement) target = *replacement;
}

}  // namespace

// The names written to JSON. The unlearned case leaves the switch and shares the last return with
// any value outside the enum.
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

// Compares against the names mustStudyStatusName writes, so reading and writing stay in step;
// "Mastered" matches because the text is lowered first. Absent or unknown names read as unlearned.
// A new status has to join the list in the loop as well, or it would read back as unlearned.
MustStudyStatus mustStudyStatusFromJson(const Json& value) {
  const QString name = readString(value).toLower();
  for (const auto status : {MustStudyStatus::correct, MustStudyStatus::wrong, MustStudyStatus::mastered}) {
    if (name == mustStudyStatusName(status)) return status;
  }
  return MustStudyStatus::unlearned;
}

// The designated initializers, here and in the other readers, must follow the order in which the
// fields are declared, so moving a field in the struct means moving its line too.
MustStudyDeck MustStudyDeck::fromJson(const Json& value) {
  return {
      .id = readString(field(value, "id")),
      .subjectId = readString(field(value, "subjectId")),
      .title = readString(field(value, "title")),
      .subtitle = readString(field(value, "subtitle")),
      .description = readString(field(value, "description")),
      .targetCount = readInteger(field(value, "targetCount")),
      .cardCount = readInteger(field(value, "cardCount")),
      .contentVersion = readInteger(field(value, "contentVersion")),
      .manifestHash = readString(field(value, "manifestHash")),
      .tags = readStringList(field(value, "tags")),
  };
}

// Json reads these braces as an object because each element is a pair that starts with a text. An
// element of another shape would turn the whole result into an array.
Json MustStudyDeck::toJson() const {
  return {
      {"id", jsonText(id)},
      {"subjectId", jsonText(subjectId)},
      {"title", jsonText(title)},
      {"subtitle", jsonText(subtitle)},
      {"description", jsonText(description)},
      {"targetCount", targetCount},
      {"cardCount", cardCount},
      {"contentVersion", contentVersion},
      {"manifestHash", jsonText(manifestHash)},
      {"tags", jsonTexts(tags)},
  };
}

// The title and detail may come out empty, and a key point without any text is still kept by
// readObjectList as long as it is an object.
MustStudyKeyPoint MustStudyKeyPoint::fromJson(const Json& value) {
  return {
      .title = readString(field(value, "title")),
      .detail = readString(field(value, "detail")),
      .highlights = readStringList(field(value, "highlights")),
  };
}

// Highlights are written as a list even when there are none, so the three keys are always present.
Json MustStudyKeyPoint::toJson() const {
  return {{"title", jsonText(title)}, {"detail", jsonText(detail)}, {"highlights", jsonTexts(highlights)}};
}

// `order` is only carried along: the options stay in the sequence of the JSON array, and a missing
// order reads as 0.
MustStudyQuizOption MustStudyQuizOption::fromJson(const Json& value) {
  return {
      .key = readString(field(value, "key")),
      .contentHtml = readString(field(value, "contentHtml")),
      .order = readInteger(field(value, "order")),
  };
}

// `order` is written as a number and the two texts as they are, with empty ones as "" and not
// null.
Json MustStudyQuizOption::toJson() const {
  return {{"key", jsonText(key)}, {"contentHtml", jsonText(contentHtml)}, {"order", order}};
}

// rightAnswer is kept as plain text and not matched against the option keys. Options that are not
// objects are skipped, so the list may be shorter than the one sent.
MustStudyQuiz MustStudyQuiz::fromJson(const Json& value) {
  return {
      .stemHtml = readString(field(value, "stemHtml")),
      .questionType = readInteger(field(value, "questionType")),
      .rightAnswer = readString(field(value, "rightAnswer")),
      .options = readObjectList<MustStudyQuizOption>(field(value, "options")),
  };
}

// The options are written in list order, which is the order the reader restores.
Json MustStudyQuiz::toJson() const {
  return {
      {"stemHtml", jsonText(stemHtml)},
      {"questionType", questionType},
      {"rightAnswer", jsonText(rightAnswer)},
      {"options", jsonRecords(options)},
  };
}

// A card always has a quiz: without a quiz object it gets one with an empty stem, type 0 and no
// options. Code that needs a real question must look at the content of the quiz, not for its
// presence.
MustStudyCard MustStudyCard::fromJson(const Json& value) {
  return {
      .id = readString(field(value, "id")),
      .order = readInteger(field(value, "order")),
      .title = readString(field(value, "title")),
      .subtitle = readString(field(value, "subtitle")),
      .keyPoints = readObjectList<MustStudyKeyPoint>(field(value, "keyPoints")),
      .mnemonic = readString(field(value, "mnemonic")),
      .confusionTitle = readString(field(value, "confusionTitle")),
      .confusionContent = readString(field(value, "confusionContent")),
      .sourceExcerpt = readString(field(value, "sourceExcerpt")),
      .sourceReference = readString(field(value, "sourceReference")),
      .questionId = readString(field(value, "questionId")),
      .questionRowVersion = readString(field(value, "questionRowVersion")),
      .quiz = MustStudyQuiz::fromJson(objectOrEmpty(field(value, "quiz"))),
      .contentHash = readString(field(value, "contentHash")),
  };
}

// The quiz is written as an object even when the card was read without one, so a second read gives
// the same empty quiz.
Json MustStudyCard::toJson() const {
  return {
      {"id", jsonText(id)},
      {"order", order},
      {"title", jsonText(title)},
      {"subtitle", jsonText(subtitle)},
      {"keyPoints", jsonRecords(keyPoints)},
      {"mnemonic", jsonText(mnemonic)},
      {"confusionTitle", jsonText(confusionTitle)},
      {"confusionContent", jsonText(confusionContent)},
      {"sourceExcerpt", jsonText(sourceExcerpt)},
      {"sourceReference", jsonText(sourceReference)},
      {"questionId", jsonText(questionId)},
      {"questionRowVersion", jsonText(questionRowVersion)},
      {"quiz", quiz.toJson()},
      {"contentHash", jsonText(contentHash)},
  };
}

// latestResult falls back to "none" for an absent, null or empty value, so a state read here never
// has an empty one. lastStudiedAt stays nullopt when no time is given.
MustStudyCardState MustStudyCardState::fromJson(const Json& value) {
  return {
      .cardId = readString(field(value, "cardId")),
      .order = readInteger(field(value, "order")),
      .contentHash = readString(field(value, "contentHash")),
      .status = mustStudyStatusFromJson(field(value, "status")),
      .latestResult = readString(field(value, "latestResult"), QStringLiteral("none")),
      .lastAnswer = readString(field(value, "lastAnswer")),
      .attemptCount = readInteger(field(value, "attemptCount")),
      .correctCount = readInteger(field(value, "correctCount")),
      .wrongCount = readInteger(field(value, "wrongCount")),
      .lastAttemptRound = readInteger(field(value, "lastAttemptRound")),
      .lastCorrectRound = readInteger(field(value, "lastCorrectRound")),
      .consecutiveCorrectRounds = readInteger(field(value, "consecutiveCorrectRounds")),
      .isFavorite = readBoolean(field(value, "isFavorite")),
      .lastStudiedAt = readNullableString(field(value, "lastStudiedAt")),
  };
}

// The status goes out by name and not by enum value, so reordering the enum does not change saved
// data.
Json MustStudyCardState::toJson() const {
  return {
      {"cardId", jsonText(cardId)},
      {"order", order},
      {"contentHash", jsonText(contentHash)},
      {"status", jsonText(mustStudyStatusName(status))},
      {"latestResult", jsonText(latestResult)},
      {"lastAnswer", jsonText(lastAnswer)},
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

// cardId, order and contentHash have no counterpart in the steps below, so the copy always belongs
// to the same card. Counters are replaced, not added: attemptCount 3 with a change of 4 gives 4,
// not 7.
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
  // The target is an optional itself, so keepOrReplace does not fit its type. An empty change
  // keeps the old time; it cannot be cleared here.
  if (changes.lastStudiedAt) copy.lastStudiedAt = changes.lastStudiedAt;
  return copy;
}

// currentRound starts at 1 when none can be read, while the other numbers start at 0. The counts
// are taken as given and not worked out from `cards`.
MustStudyProgress MustStudyProgress::fromJson(const Json& value) {
  return {
      .deckId = readString(field(value, "deckId")),
      .contentVersion = readInteger(field(value, "contentVersion")),
      .currentOrder = readInteger(field(value, "currentOrder")),
      .currentRound = readInteger(field(value, "currentRound"), 1),
      .learnedCount = readInteger(field(value, "learnedCount")),
      .correctCount = readInteger(field(value, "correctCount")),
      .wrongCount = readInteger(field(value, "wrongCount")),
      .masteredCount = readInteger(field(value, "masteredCount")),
      .unlearnedCount = readInteger(field(value, "unlearnedCount")),
      .isComplete = readBoolean(field(value, "isComplete")),
      .nextCardId = readNullableString(field(value, "nextCardId")),
      .cards = readObjectList<MustStudyCardState>(field(value, "cards")),
  };
}

// A missing next card is written as null, which the reader turns back into nullopt.
Json MustStudyProgress::toJson() const {
  return {
      {"deckId", jsonText(deckId)},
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

// deckId and contentVersion always carry over. `cards` is replaced as a whole list, and no count
// is worked out again, so a caller that changes cards must pass the matching counts in the same
// change set.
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
  // An empty nextCardId already means "keep", so clearing needs its own flag. The flag wins:
  // clearNextCardId together with a nextCardId of "c7" leaves no next card.
  if (changes.clearNextCardId) {
    copy.nextCardId.reset();
  } else if (changes.nextCardId) {
    copy.nextCardId = changes.nextCardId;
  }
  return copy;
}

// A missing deck or progress becomes a default record. For an empty object the snapshot has no
// cards, an empty savedAt and a progress at round 1.
MustStudySnapshot MustStudySnapshot::fromJson(const Json& value) {
  return {
      .deck = MustStudyDeck::fromJson(objectOrEmpty(field(value, "deck"))),
      .cards = readObjectList<MustStudyCard>(field(value, "cards")),
      .progress = MustStudyProgress::fromJson(objectOrEmpty(field(value, "progress"))),
      .savedAt = readString(field(value, "savedAt")),
  };
}

// Nested records write themselves, so a key added to one of them reaches the saved snapshot
// without a change here.
Json MustStudySnapshot::toJson() const {
  return {{"deck", deck.toJson()}, {"cards", jsonRecords(cards)}, {"progress", progress.toJson()}, {"savedAt", jsonText(savedAt)}};
}

// Replaces the progress as a whole; deck and cards are copied unchanged. Both arguments come by
// value so that they can be moved into the copy.
MustStudySnapshot MustStudySnapshot::copyWith(MustStudyProgress newProgress, std::optional<QString> newSavedAt) const {
  MustStudySnapshot copy = *this;
  copy.progress = std::move(newProgress);
  // Without a new time the copy keeps the old savedAt, even though its progress is new.
  if (newSavedAt) copy.savedAt = std::move(*newSavedAt);
  return copy;
}

// An absent contentChanged reads as false. An absent card list and an empty one both give no
// cards, so only the flag tells whether the content is reported as changed.
MustStudyBootstrapPayload MustStudyBootstrapPayload::fromJson(const Json& value) {
  return {
      .deck = MustStudyDeck::fromJson(objectOrEmpty(field(value, "deck"))),
      .contentChanged = readBoolean(field(value, "contentChanged")),
      .cards = readObjectList<MustStudyCard>(field(value, "cards")),
      .progress = MustStudyProgress::fromJson(objectOrEmpty(field(value, "progress"))),
  };
}

// A missing round reads as 0 here, not as 1 like the currentRound of a progress.
MustStudyAttemptRequest MustStudyAttemptRequest::fromJson(const Json& value) {
  return {
      .clientEventId = readString(field(value, "clientEventId")),
      .deckId = readString(field(value, "deckId")),
      .cardId = readString(field(value, "cardId")),
      .contentVersion = readInteger(field(value, "contentVersion")),
      .answer = readString(field(value, "answer")),
      .round = readInteger(field(value, "round")),
      .elapsedMilliseconds = readInteger(field(value, "elapsedMilliseconds")),
      .answeredAt = readString(field(value, "answeredAt")),
  };
}

// Every field is written, including empty texts and zeros, so an attempt taken from an offline
// event can be rebuilt from its JSON.
Json MustStudyAttemptRequest::toJson() const {
  return {
      {"clientEventId", jsonText(clientEventId)},
      {"deckId", jsonText(deckId)},
      {"cardId", jsonText(cardId)},
      {"contentVersion", contentVersion},
      {"answer", jsonText(answer)},
      {"round", round},
      {"elapsedMilliseconds", elapsedMilliseconds},
      {"answeredAt", jsonText(answeredAt)},
  };
}

// currentOrder and isFavorite skip the defaulting readers to keep "not mentioned" apart from 0 and
// false: an isFavorite of false reads as false, an absent one as nullopt.
MustStudyStateRequest MustStudyStateRequest::fromJson(const Json& value) {
  return {
      .clientEventId = readString(field(value, "clientEventId")),
      .deckId = readString(field(value, "deckId")),
      .cardId = readNullableString(field(value, "cardId")),
      .contentVersion = readInteger(field(value, "contentVersion")),
      .currentOrder = lenientInteger(field(value, "currentOrder")),
      .isFavorite = lenientBool(field(value, "isFavorite")),
      .occurredAt = readString(field(value, "occurredAt")),
  };
}

// Unset fields are written as null, which fromJson reads back as nullopt, so an untouched
// favourite flag does not turn into false on the way.
Json MustStudyStateRequest::toJson() const {
  return {
      {"clientEventId", jsonText(clientEventId)},
      {"deckId", jsonText(deckId)},
      {"cardId", textOrNull(cardId)},
      {"contentVersion", contentVersion},
      {"currentOrder", valueOrNull(currentOrder)},
      {"isFavorite", valueOrNull(isFavorite)},
      {"occurredAt", jsonText(occurredAt)},
  };
}

// The two factories keep the rule that one body is set and that `type` names it. fromJson builds
// its events through them too.
MustStudyOfflineEvent MustStudyOfflineEvent::ofAttempt(MustStudyAttemptRequest request) {
  return {.type = QStringLiteral("attempt"), .attempt = std::move(request), .state = std::nullopt};
}

// The counterpart of ofAttempt: the state body is set and the attempt stays empty.
MustStudyOfflineEvent MustStudyOfflineEvent::ofState(MustStudyStateRequest request) {
  return {.type = QStringLiteral("state"), .attempt = std::nullopt, .state = std::move(request)};
}

// The id is the one inside the body; the event has none of its own. With neither body set it is an
// empty text.
QString MustStudyOfflineEvent::id() const {
  if (attempt) return attempt->clientEventId;
  return state ? state->clientEventId : QString();
}

MustStudyOfflineEvent MustStudyOfflineEvent::fromJson(const Json& value) {
  // Any type but an attempt is a state change.
  if (readString(field(value, "type")).toLower() == QLatin1String("attempt")) {
    // The type alone decides. An attempt event without an attempt object still becomes an attempt,
    // with empty fields and an empty id.
    return ofAttempt(MustStudyAttemptRequest::fromJson(objectOrEmpty(field(value, "attempt"))));
  }
  // The factory sets the type anew, so an event read with a missing or unknown type is written out
  // as "state" afterwards.
  return ofState(MustStudyStateRequest::fromJson(objectOrEmpty(field(value, "state"))));
}

// Only the body that is set gets a key; the other is left out instead of being written as null.
Json MustStudyOfflineEvent::toJson() const {
  Json json = {{"type", jsonText(type)}};
  if (attempt) json["attempt"] = attempt->toJson();
  if (state) json["state"] = state->toJson();
  return json;
}

// An item without a readable success counts as failed, and an empty error text reads as no error.
MustStudyBatchItem MustStudyBatchItem::fromJson(const Json& value) {
  // The verdict's progress sits in the answer's result, else in the state change's.
  std::optional<MustStudyProgress> progress;
  // The order gives the attempt priority. The state is consulted only when the attempt is no
  // object or holds no progress object, as with {"attempt": {}, "state": {"progress": {...}}}.
  for (const char* key : {"attempt", "state"}) {
    const Json* result = objectOrNull(field(value, key));
    // An empty progress object still counts as found and gives a progress of defaults;
    // objectOrEmpty would hide that difference.
    const Json* found = result ? objectOrNull(field(*result, "progress")) : nullptr;
    if (found) {
      progress = MustStudyProgress::fromJson(*found);
      break;
    }
  }
  return {
      .clientEventId = readString(field(value, "clientEventId")),
      .success = readBoolean(field(value, "success")),
      .error = readNullableString(field(value, "error")),
      .progress = std::move(progress),
  };
}

}  // namespace pellbrook
