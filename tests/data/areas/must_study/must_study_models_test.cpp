/*
 * Pins how the must-study models read loose JSON, write it back and copy themselves. The reading
 * tests feed single fields with wrong types, nulls, odd capitals or nothing at all, and check
 * which default comes out. The writing tests use one full snapshot and one queue of three events,
 * fix the order of the keys, and send both through text and back. The last test covers copyWith,
 * where a change that is not given must leave the old value alone. No state is shared: each test
 * builds its own values through the helpers.
 */
#include "data/areas/must_study/must_study_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "support/must_study_printers.h"
#include "support/qt_printers.h"

namespace pellbrook {
namespace must_study_models_test {
namespace {

// A field under `key`, or no field at all for an absent value.
Json objectWith(const char* key, const std::optional<Json>& value) {
  Json object = Json::object();
  if (value) object[key] = *value;
  return object;
}

// Returns the keys in the order the object iterates them. The expected lists are not alphabetical,
// so this relies on Json keeping the order of insertion.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Stands for a field that is missing altogether, which the tables test apart from a field that is
// present and null.
const std::optional<Json> kAbsent;

TEST(MustStudyModelsTest, StatusReadsItsNameInAnyCaseAndEverythingElseAsUnlearned) {
  // The name must match as a whole apart from its case: a leading blank is enough to make "
  // correct" unlearned. Unknown words, numbers, null and a missing field end the same way, without
  // an error.
  const std::vector<std::pair<std::optional<Json>, MustStudyStatus>> cases = {
      {Json("Mastered"), MustStudyStatus::mastered}, {Json("WRONG"), MustStudyStatus::wrong},
      {Json("correct"), MustStudyStatus::correct},   {Json("learned"), MustStudyStatus::unlearned},
      {Json(3), MustStudyStatus::unlearned},         {Json(nullptr), MustStudyStatus::unlearned},
      {kAbsent, MustStudyStatus::unlearned},         {Json(" correct"), MustStudyStatus::unlearned},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value ? value->dump() : "absent");
    EXPECT_EQ(MustStudyCardState::fromJson(objectWith("status", value)).status, expected);
  }
  // Each status must read back from the name it is written with; otherwise saved progress would
  // fall back to unlearned on the next load.
  for (const auto status : {MustStudyStatus::unlearned, MustStudyStatus::correct, MustStudyStatus::wrong,
                            MustStudyStatus::mastered}) {
    EXPECT_EQ(mustStudyStatusFromJson(Json(mustStudyStatusName(status).toStdString())), status);
  }
}

TEST(MustStudyModelsTest, TextsTakeTheirDefaultForEmptyAndNullInAnyCase) {
  struct Case {
    std::optional<Json> value;
    QString latestResult;                 // "none" by default
    std::optional<QString> lastStudiedAt;  // none by default
  };
  // The word null in capitals counts as no value, but "nullable" and a single blank are real
  // texts. Numbers and booleans are turned into text, so 12 reads as "12".
  const Case cases[] = {
      {Json("NULL"), "none", std::nullopt},
      {Json(""), "none", std::nullopt},
      {Json(nullptr), "none", std::nullopt},
      {kAbsent, "none", std::nullopt},
      {Json("wrong"), "wrong", QStringLiteral("wrong")},
      {Json("nullable"), "nullable", QStringLiteral("nullable")},
      {Json(" "), " ", QStringLiteral(" ")},
      {Json(12), "12", QStringLiteral("12")},
      {Json(false), "false", QStringLiteral("false")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value->dump() : "absent");
    Json object = objectWith("latestResult", c.value);
    // The same value goes under a second key, which shows the two kinds of default side by side:
    // "none" for latestResult and no value for lastStudiedAt.
    if (c.value) object["lastStudiedAt"] = *c.value;
    const auto state = MustStudyCardState::fromJson(object);
    EXPECT_EQ(state.latestResult, c.latestResult);
    EXPECT_EQ(state.lastStudiedAt, c.lastStudiedAt);
    // cardId follows the same rules with an empty string as its default. No value in the table is
    // the text "none", so that word reliably marks the rows where the default applied.
    EXPECT_EQ(MustStudyCardState::fromJson(objectWith("cardId", c.value)).cardId,
              c.latestResult == "none" ? QString() : c.latestResult);
  }
}

TEST(MustStudyModelsTest, IntegersCutNumbersAndParseTexts) {
  struct Case {
    std::optional<Json> value;
    qint64 attemptCount;                 // 0 by default
    qint64 currentRound;                 // 1 by default
    std::optional<qint64> currentOrder;  // none by default
  };
  // Numbers are cut toward zero, so 7.9 gives 7 and -2.5 gives -2. A text must be a whole number:
  // "7" is read, while "7.9" falls back to the default, and so does true. A real 0 is kept, even
  // for currentRound, whose default is 1.
  const Case cases[] = {
      {Json("7"), 7, 7, 7},          {Json(7.9), 7, 7, 7},          {Json(-2.5), -2, -2, -2},
      {Json("seven"), 0, 1, std::nullopt}, {kAbsent, 0, 1, std::nullopt}, {Json(nullptr), 0, 1, std::nullopt},
      {Json(true), 0, 1, std::nullopt},    {Json("7.9"), 0, 1, std::nullopt}, {Json(0), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value->dump() : "absent");
    EXPECT_EQ(MustStudyCardState::fromJson(objectWith("attemptCount", c.value)).attemptCount, c.attemptCount);
    EXPECT_EQ(MustStudyProgress::fromJson(objectWith("currentRound", c.value)).currentRound, c.currentRound);
    EXPECT_EQ(MustStudyStateRequest::fromJson(objectWith("currentOrder", c.value)).currentOrder, c.currentOrder);
  }
}

TEST(MustStudyModelsTest, BooleansTakeNumbersAndTextsInAnyCase) {
  struct Case {
    std::optional<Json> value;
    bool isFavorite;                       // a card state's: false by default
    std::optional<bool> requestFavorite;  // a state request's: none by default
  };
  // A number is true unless it is zero, so -0.5 is true. A text counts only if it spells true or
  // false in some mix of capitals, which leaves "1" and "yes" unread. For those a card state says
  // false, while a state request says none, so that an unreadable value does not pass for a wish
  // to remove the favorite.
  const Case cases[] = {
      {Json(1), true, true},           {Json(0), false, false},        {Json(-0.5), true, true},
      {Json("TRUE"), true, true},      {Json("False"), false, false},  {Json(true), true, true},
      {Json("yes"), false, std::nullopt}, {Json("1"), false, std::nullopt}, {kAbsent, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value->dump() : "absent");
    EXPECT_EQ(MustStudyCardState::fromJson(objectWith("isFavorite", c.value)).isFavorite, c.isFavorite);
    EXPECT_EQ(MustStudyStateRequest::fromJson(objectWith("isFavorite", c.value)).isFavorite, c.requestFavorite);
  }
}

TEST(MustStudyModelsTest, ListsKeepOnlyObjectsAndTextsThatAreNotEmpty) {
  // Of the three key points only the object stays. Of its five highlights "a" and 5 stay, the
  // number as the text "5"; the empty text, null and the word null are dropped. Options given as a
  // text instead of a list read as an empty list.
  const auto card = MustStudyCard::fromJson(Json::parse(R"({
    "keyPoints": [{"title": "要点", "highlights": ["a", "", null, "null", 5]}, "text", null],
    "quiz": {"options": "A,B"}
  })"));
  ASSERT_EQ(card.keyPoints.size(), 1u);
  EXPECT_EQ(card.keyPoints[0].title, "要点");
  EXPECT_EQ(card.keyPoints[0].highlights, (QStringList{"a", "5"}));
  EXPECT_TRUE(card.quiz.options.empty());

  const auto deck = MustStudyDeck::fromJson(Json::parse(R"({"tags": ["a", "", null, "null"]})"));
  EXPECT_EQ(deck.tags, QStringList{"a"});
  EXPECT_TRUE(MustStudyDeck::fromJson(Json::parse(R"({"tags": "a"})")).tags.isEmpty());
  // A single object where a list belongs is not wrapped into a list of one; the result is empty.
  EXPECT_TRUE(MustStudyProgress::fromJson(Json::parse(R"({"cards": {"cardId": "c1"}})")).cards.empty());
}

TEST(MustStudyModelsTest, NestedRecordsThatAreNotObjectsReadAsEmpty) {
  // A text, a list, null and a number stand in turn where an object belongs. The record around it
  // must still be read, and the bad part must equal a default-built one.
  for (const Json& notAnObject : {Json("x"), Json::array({1}), Json(nullptr), Json(3)}) {
    SCOPED_TRACE(notAnObject.dump());
    const auto card = MustStudyCard::fromJson(Json{{"id", "c1"}, {"quiz", notAnObject}});
    EXPECT_EQ(card.id, "c1");
    EXPECT_EQ(card.quiz, MustStudyQuiz());
    const auto snapshot = MustStudySnapshot::fromJson(Json{{"deck", notAnObject}, {"progress", notAnObject}});
    EXPECT_EQ(snapshot.deck, MustStudyDeck());
    // An empty progress starts in round 1, not 0, so an unreadable one does too.
    EXPECT_EQ(snapshot.progress.currentRound, 1);
    EXPECT_EQ(MustStudyBootstrapPayload::fromJson(notAnObject), MustStudyBootstrapPayload());
  }
  // The counterpart with proper objects: each part reaches its own member, and contentChanged
  // takes the number 1 as true.
  const auto payload = MustStudyBootstrapPayload::fromJson(Json::parse(
      R"({"deck": {"id": "d1"}, "contentChanged": 1, "cards": [{"id": "c1"}], "progress": {"deckId": "d1"}})"));
  EXPECT_EQ(payload.deck.id, "d1");
  EXPECT_TRUE(payload.contentChanged);
  ASSERT_EQ(payload.cards.size(), 1u);
  EXPECT_EQ(payload.progress.deckId, "d1");
}

TEST(MustStudyModelsTest, AnEventIsAnAttemptOnlyWhenItsTypeSaysSo) {
  struct Case {
    const char* json;
    QString type;
    QString id;  // of the request that was read
  };
  // The type alone decides which request is read, in whatever case it is written. A favorite event
  // that also carries an attempt still takes its id from the state, and an event with no type is a
  // state change. If the chosen request is missing or not an object, it is still there, with an
  // empty id.
  const Case cases[] = {
      {R"({"type": "ATTEMPT", "attempt": {"clientEventId": "e1", "round": "2"}, "state": {"clientEventId": "s"}})",
       "attempt", "e1"},
      {R"({"type": "favorite", "attempt": {"clientEventId": "a"}, "state": {"clientEventId": "e2"}})", "state", "e2"},
      {R"({"type": "favorite"})", "state", ""},
      {R"({"attempt": {"clientEventId": "a"}})", "state", ""},
      {R"({"type": "attempt", "attempt": "e3"})", "attempt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto event = MustStudyOfflineEvent::fromJson(Json::parse(c.json));
    EXPECT_EQ(event.type, c.type);
    // Exactly one of the two requests is set, and it is the one the type names.
    EXPECT_EQ(event.attempt.has_value(), c.type == "attempt");
    EXPECT_EQ(event.state.has_value(), c.type == "state");
    EXPECT_EQ(event.id(), c.id);
  }
}

TEST(MustStudyModelsTest, ABatchItemTakesTheAnswersProgressElseTheStateChanges) {
  struct Case {
    const char* json;
    std::optional<QString> progressDeck;  // none: no progress
  };
  // The attempt's progress wins if it is an object; otherwise the state's is tried. An empty
  // object still counts as progress, with an empty deckId, while null and a list count as none.
  // Progress at the top level of the item is not looked at.
  const Case cases[] = {
      {R"({"attempt": {"progress": {"deckId": "a"}}, "state": {"progress": {"deckId": "s"}}})", QStringLiteral("a")},
      {R"({"attempt": {"ok": true}, "state": {"progress": {"deckId": "s"}}})", QStringLiteral("s")},
      {R"({"attempt": {"progress": "a"}, "state": {"progress": {"deckId": "s"}}})", QStringLiteral("s")},
      {R"({"attempt": [{"progress": {"deckId": "a"}}], "state": {"progress": {}}})", QString()},
      {R"({"attempt": {"progress": null}, "state": {"progress": []}})", std::nullopt},
      {R"({"progress": {"deckId": "top"}})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto item = MustStudyBatchItem::fromJson(Json::parse(c.json));
    // Stops the test here on a mismatch, because the check below reads through the optional.
    ASSERT_EQ(item.progress.has_value(), c.progressDeck.has_value());
    if (c.progressDeck) {
      EXPECT_EQ(item.progress->deckId, *c.progressDeck);
    }
  }
  // The fields of an item follow the same loose rules as the other models: the text "true" is a
  // success, and an error that only says NULL is no error.
  const auto item = MustStudyBatchItem::fromJson(
      Json::parse(R"({"clientEventId": "e1", "success": "true", "error": "NULL"})"));
  EXPECT_EQ(item.clientEventId, "e1");
  EXPECT_TRUE(item.success);
  EXPECT_EQ(item.error, std::nullopt);
  // "yes" is not a readable boolean, so success falls back to false, and the whole item is
  // compared to show that nothing else was filled in.
  EXPECT_EQ(MustStudyBatchItem::fromJson(Json::parse(R"({"success": "yes", "error": "busy"})")),
            (MustStudyBatchItem{.clientEventId = "", .success = false, .error = "busy", .progress = std::nullopt}));
}

// A snapshot with every field set to something other than its default.
MustStudySnapshot fullSnapshot() {
  // Designated initializers have to follow the order in which the struct declares its members, so
  // a new field belongs at its declared place here.
  const MustStudyCard card{
      .id = "c1",
      .order = 1,
      .title = "范围管理",
      .subtitle = "五大过程组",
      .keyPoints = {{.title = "定义", .detail = "定义：内容；作用：保证", .highlights = {"内容", "保证"}}},
      .mnemonic = "口诀",
      .confusionTitle = "易混",
      .confusionContent = "对比",
      .sourceExcerpt = "<p>摘录</p>",
      .sourceReference = "教材 3.2",
      .questionId = "q1",
      .questionRowVersion = "rv7",
      .quiz = {.stemHtml = "<p>题干</p>",
               .questionType = 2,
               .rightAnswer = "AC",
               .options = {{.key = "A", .contentHtml = "甲", .order = 1}, {.key = "C", .contentHtml = "丙", .order = 3}}},
      .contentHash = "h1",
  };
  // The numbers fit together: 3 right and 1 wrong make 4 attempts. The id, order and content hash
  // repeat those of the card above.
  const MustStudyCardState state{
      .cardId = "c1",
      .order = 1,
      .contentHash = "h1",
      .status = MustStudyStatus::mastered,
      .latestResult = "correct",
      .lastAnswer = "AC",
      .attemptCount = 4,
      .correctCount = 3,
      .wrongCount = 1,
      .lastAttemptRound = 3,
      .lastCorrectRound = 3,
      .consecutiveCorrectRounds = 2,
      .isFavorite = true,
      .lastStudiedAt = "2026-03-01T08:00:00Z",
  };
  // The progress agrees with its single card state. That card is mastered, so it counts under
  // learned and mastered but not under correct, and nothing is left unlearned.
  return {
      .deck = {.id = "d1",
               .subjectId = "s1",
               .title = "必背100题",
               .subtitle = "副标题",
               .description = "说明",
               .targetCount = 100,
               .cardCount = 1,
               .contentVersion = 5,
               .manifestHash = "m1",
               .tags = {"高频", "必考"}},
      .cards = {card},
      .progress = {.deckId = "d1",
                   .contentVersion = 5,
                   .currentOrder = 1,
                   .currentRound = 3,
                   .learnedCount = 1,
                   .correctCount = 0,
                   .wrongCount = 0,
                   .masteredCount = 1,
                   .unlearnedCount = 0,
                   .isComplete = true,
                   .nextCardId = "c1",
                   .cards = {state}},
      .savedAt = "2026-03-01T08:00:01Z",
  };
}

// Three events that differ in what they carry: an answer, a state change with its optional fields
// set, and one with all of them empty. The second sets isFavorite to false on purpose, to keep
// false apart from no value.
std::vector<MustStudyOfflineEvent> fullQueue() {
  return {
      MustStudyOfflineEvent::ofAttempt({.clientEventId = "e1",
                                        .deckId = "d1",
                                        .cardId = "c1",
                                        .contentVersion = 5,
                                        .answer = "c, a",
                                        .round = 2,
                                        .elapsedMilliseconds = 5300,
                                        .answeredAt = "2026-03-01T08:00:00Z"}),
      MustStudyOfflineEvent::ofState({.clientEventId = "e2",
                                      .deckId = "d1",
                                      .cardId = "c1",
                                      .contentVersion = 5,
                                      .currentOrder = 2,
                                      .isFavorite = false,
                                      .occurredAt = "2026-03-01T08:00:02Z"}),
      MustStudyOfflineEvent::ofState({.clientEventId = "e3",
                                      .deckId = "d1",
                                      .cardId = std::nullopt,
                                      .contentVersion = 5,
                                      .currentOrder = std::nullopt,
                                      .isFavorite = std::nullopt,
                                      .occurredAt = "2026-03-01T08:00:03Z"}),
  };
}

TEST(MustStudyModelsTest, WritersKeepTheKeyOrderAndWriteNoneAsNull) {
  const auto snapshot = fullSnapshot();
  const auto queue = fullQueue();
  using Keys = std::vector<std::string>;
  // Pairs each written record with the exact list of its keys. The comparison covers order as well
  // as presence, so a field added to a model's writer needs its name here, in the place where it
  // is written.
  const std::vector<std::pair<Json, Keys>> cases = {
      {snapshot.toJson(), {"deck", "cards", "progress", "savedAt"}},
      {snapshot.deck.toJson(),
       {"id", "subjectId", "title", "subtitle", "description", "targetCount", "cardCount", "contentVersion",
        "manifestHash", "tags"}},
      {snapshot.cards[0].toJson(),
       {"id", "order", "title", "subtitle", "keyPoints", "mnemonic", "confusionTitle", "confusionContent",
        "sourceExcerpt", "sourceReference", "questionId", "questionRowVersion", "quiz", "contentHash"}},
      {snapshot.cards[0].keyPoints[0].toJson(), {"title", "detail", "highlights"}},
      {snapshot.cards[0].quiz.toJson(), {"stemHtml", "questionType", "rightAnswer", "options"}},
      {snapshot.cards[0].quiz.options[0].toJson(), {"key", "contentHtml", "order"}},
      {snapshot.progress.toJson(),
       {"deckId", "contentVersion", "currentOrder", "currentRound", "learnedCount", "correctCount", "wrongCount",
        "masteredCount", "unlearnedCount", "isComplete", "nextCardId", "cards"}},
      {snapshot.progress.cards[0].toJson(),
       {"cardId", "order", "contentHash", "status", "latestResult", "lastAnswer", "attemptCount", "correctCount",
        "wrongCount", "lastAttemptRound", "lastCorrectRound", "consecutiveCorrectRounds", "isFavorite",
        "lastStudiedAt"}},
      {queue[0].attempt->toJson(),
       {"clientEventId", "deckId", "cardId", "contentVersion", "answer", "round", "elapsedMilliseconds", "answeredAt"}},
      {queue[1].state->toJson(),
       {"clientEventId", "deckId", "cardId", "contentVersion", "currentOrder", "isFavorite", "occurredAt"}},
      {queue[0].toJson(), {"type", "attempt"}},
      {queue[1].toJson(), {"type", "state"}},
  };
  for (const auto& [json, keys] : cases) {
    EXPECT_EQ(keysOf(json), keys) << json.dump();
  }

  // The third event has no card, order or favorite. Its keys must still be written, with null as
  // the value, and not be left out.
  const Json noneState = queue[2].toJson();
  EXPECT_EQ(noneState["type"], "state");
  for (const char* key : {"cardId", "currentOrder", "isFavorite"}) {
    EXPECT_TRUE(noneState["state"][key].is_null()) << key;
  }
  // False is a value of its own here; written as null it would read back as no choice at all.
  EXPECT_EQ(queue[1].toJson()["state"]["isFavorite"], Json(false));
  EXPECT_EQ(queue[0].toJson()["attempt"]["round"], Json(2));
  EXPECT_EQ(snapshot.progress.cards[0].toJson()["status"], "mastered");
  // Default-built records show the same rule next to real defaults: no next card and no study time
  // are null, while the round is written as 1 and the latest result as "none".
  const Json blank = MustStudyProgress().toJson();
  EXPECT_TRUE(blank["nextCardId"].is_null());
  EXPECT_EQ(blank["currentRound"], Json(1));
  EXPECT_TRUE(MustStudyCardState().toJson()["lastStudiedAt"].is_null());
  EXPECT_EQ(MustStudyCardState().toJson()["latestResult"], "none");
}

TEST(MustStudyModelsTest, ASnapshotAndAQueueComeBackAsTheyWereWritten) {
  const auto snapshot = fullSnapshot();
  // Goes through text, as stored data would. The result is compared twice: as a record, and as
  // text written again, which would also reveal a change in key order or number format.
  const std::string written = snapshot.toJson().dump();
  const auto read = MustStudySnapshot::fromJson(Json::parse(written));
  EXPECT_EQ(read, snapshot);
  EXPECT_EQ(read.toJson().dump(), written);

  Json queueJson = Json::array();
  for (const auto& event : fullQueue()) queueJson.push_back(event.toJson());
  std::vector<MustStudyOfflineEvent> queue;
  // The queue is rebuilt element by element in the order of the array. Each event finds its kind
  // again from the type that was written beside its request.
  for (const Json& element : Json::parse(queueJson.dump())) queue.push_back(MustStudyOfflineEvent::fromJson(element));
  EXPECT_EQ(queue, fullQueue());
  std::vector<QString> ids;
  for (const auto& event : queue) ids.push_back(event.id());
  // The ids show that the order of the events survived, and that id() finds the right one in
  // answers and state changes alike.
  EXPECT_EQ(ids, (std::vector<QString>{"e1", "e2", "e3"}));
}

TEST(MustStudyModelsTest, CopiesChangeOnlyWhatTheyAreGiven) {
  const auto snapshot = fullSnapshot();
  const MustStudyCardState& state = snapshot.progress.cards[0];
  // Three of the fields are given. The expected value is built by hand from the original, and
  // comparing whole records proves that the rest stayed as it was.
  const auto changed = state.copyWith({.status = MustStudyStatus::wrong, .wrongCount = 9, .lastStudiedAt = "t2"});
  MustStudyCardState expected = state;
  expected.status = MustStudyStatus::wrong;
  expected.wrongCount = 9;
  expected.lastStudiedAt = "t2";
  EXPECT_EQ(changed, expected);
  // An empty set of changes yields an equal copy.
  EXPECT_EQ(state.copyWith({}), state);

  const MustStudyProgress& progress = snapshot.progress;
  struct NextCase {
    MustStudyProgressChanges changes;
    std::optional<QString> nextCardId;
  };
  // No value for nextCardId means keep it, so removing it needs a flag of its own. Starting from
  // c1, c2 replaces it and the flag empties it; when both are given, the flag wins.
  const NextCase nextCases[] = {
      {{}, QStringLiteral("c1")},
      {{.nextCardId = "c2"}, QStringLiteral("c2")},
      {{.clearNextCardId = true}, std::nullopt},
      {{.nextCardId = "c2", .clearNextCardId = true}, std::nullopt},
  };
  for (const NextCase& c : nextCases) {
    EXPECT_EQ(progress.copyWith(c.changes).nextCardId, c.nextCardId);
  }
  // An empty list, a zero and false are given values, not missing ones. They must overwrite the
  // single card, the mastered count of 1 and the completion flag.
  const auto moved = progress.copyWith({.cards = std::vector<MustStudyCardState>{}, .currentOrder = 4,
                                        .currentRound = 6, .masteredCount = 0, .isComplete = false});
  EXPECT_EQ(moved.deckId, "d1");
  EXPECT_EQ(moved.contentVersion, 5);
  EXPECT_TRUE(moved.cards.empty());
  EXPECT_EQ(moved.currentOrder, 4);
  EXPECT_EQ(moved.currentRound, 6);
  EXPECT_EQ(moved.masteredCount, 0);
  // Not among the changes, so it keeps its 1 even though the cards are now gone: copyWith does not
  // recount.
  EXPECT_EQ(moved.learnedCount, 1);
  EXPECT_FALSE(moved.isComplete);

  // Without a second argument the copy keeps the old savedAt, so a caller who wants a new time has
  // to pass it, as the last check does.
  const auto kept = snapshot.copyWith(moved);
  EXPECT_EQ(kept.progress, moved);
  EXPECT_EQ(kept.savedAt, snapshot.savedAt);
  EXPECT_EQ(kept.deck, snapshot.deck);
  EXPECT_EQ(kept.cards, snapshot.cards);
  EXPECT_EQ(snapshot.copyWith(moved, QStringLiteral("later")).savedAt, "later");
}

}  // namespace
}  // namespace must_study_models_test
}  // namespace pellbrook
