/*
 * Checks what the must-study cache keeps in a key-value store on a database file, and what the API
 * service sends and makes of the replies. The cache tests save through the service or plant raw
 * text under a key, load it again, and often look at the stored text as well, because loading a
 * queue can rewrite it. A snapshot is judged when it is loaded and not when it is saved. Event
 * queues drop invalid entries on loading, keep the first of two events with one id on appending,
 * and are joined when a user key is moved.
 */
#include "data/areas/must_study/must_study_cache_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_input.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/must_study_decks.h"
#include "support/must_study_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::mustStudyAnswer;
using test::mustStudyDeck;

class MustStudyCacheTest : public ::testing::Test {
 protected:
  // The tests read and plant texts through the same store the cache writes to, so both see the
  // same rows.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    db = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                            SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
    store = std::make_shared<KeyValueServiceSqlite>(db);
    cache = std::make_unique<MustStudyCacheService>(store);
  }
  // Closed by hand because store and cache still share the database here. The folder is declared
  // first and so removed last, after they are gone.
  void TearDown() override { db->close(); }

  QString stored(const QString& key) { return test::waitFor(store->getValue(key)); }
  // Goes past the cache, so a test can plant text that the service would not write itself.
  void put(const QString& key, const QString& text) { test::waitFor(store->insertOrUpdate(key, text)); }
  QStringList ids(const std::vector<MustStudyOfflineEvent>& events) {
    QStringList out;
    for (const auto& e : events) out << e.id();
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<KeyValueServiceSqlite> store;
  std::unique_ptr<MustStudyCacheService> cache;
};

TEST_F(MustStudyCacheTest, KeysSeparateUsersSubjectsAndDecks) {
  // The keys are spelled out because data stored under them would no longer be found if their form
  // changed. The user comes before the subject or deck, so a prefix that ends after the user
  // covers all of that user's entries of one kind.
  EXPECT_EQ(MustStudyCacheService::snapshotKey("u1", "sub-1"), "must-study:v1:snapshot:u1:sub-1");
  EXPECT_EQ(MustStudyCacheService::eventsKey("u1", "deck-1"), "must-study:v1:events:u1:deck-1");
  EXPECT_EQ(MustStudyCacheService::rejectedKey("u1", "deck-1"), "must-study:v1:rejected:u1:deck-1");
}

// Each of the seven checks of a stored snapshot, broken once.
TEST_F(MustStudyCacheTest, ASnapshotBrokenInAnyWayLoadsAsNoneAndStaysStored) {
  struct Case {
    const char* what;
    std::function<void(MustStudySnapshot&)> breakIt;
  };
  // Where a card and its progress state have to agree, a case changes both: for order 0 the card
  // and its state both get 0, or the mismatch between them could be what fails. The deck has 3
  // cards, so a count of 4 differs and c9 names none of them.
  const Case cases[] = {
      {"intact", [](MustStudySnapshot&) {}},
      {"another subject", [](MustStudySnapshot& s) { s.deck.subjectId = "sub-2"; }},
      {"no deck id", [](MustStudySnapshot& s) { s.deck.id.clear(); }},
      {"version 0", [](MustStudySnapshot& s) { s.deck.contentVersion = 0; }},
      {"card count 0", [](MustStudySnapshot& s) { s.deck.cardCount = 0; }},
      {"card count differs", [](MustStudySnapshot& s) { s.deck.cardCount = 4; }},
      {"progress of another deck", [](MustStudySnapshot& s) { s.progress.deckId = "deck-2"; }},
      {"progress of another version", [](MustStudySnapshot& s) { s.progress.contentVersion = 2; }},
      {"a state missing", [](MustStudySnapshot& s) { s.progress.cards.pop_back(); }},
      {"duplicate card id", [](MustStudySnapshot& s) { s.cards[1].id = "c1"; }},
      {"duplicate card order", [](MustStudySnapshot& s) { s.cards[1].order = 1; s.progress.cards[1].order = 1; }},
      {"duplicate state id", [](MustStudySnapshot& s) { s.progress.cards[1].cardId = "c1"; }},
      {"card order 0", [](MustStudySnapshot& s) { s.cards[0].order = 0; s.progress.cards[0].order = 0; }},
      {"no content hash", [](MustStudySnapshot& s) { s.cards[0].contentHash.clear(); s.progress.cards[0].contentHash.clear(); }},
      {"state of another order", [](MustStudySnapshot& s) { s.progress.cards[2].order = 9; }},
      {"state of another content hash", [](MustStudySnapshot& s) { s.progress.cards[2].contentHash = "old"; }},
      {"next card unknown", [](MustStudySnapshot& s) { s.progress.nextCardId = "c9"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MustStudySnapshot snapshot = mustStudyDeck(3);
    c.breakIt(snapshot);
    // Saving does not object to a broken snapshot, so it does reach the store. Each case
    // overwrites the same key, so the intact one cannot be what a later case loads.
    test::waitFor(cache->saveSnapshot("u1", "sub-1", snapshot));
    const QString before = stored(MustStudyCacheService::snapshotKey("u1", "sub-1"));
    const auto loaded = test::waitFor(cache->loadSnapshot("u1", "sub-1"));
    // The label of the first case doubles as the expectation: renaming it would make the test
    // expect nothing from a good snapshot.
    EXPECT_EQ(loaded.has_value(), QString::fromUtf8(c.what) == "intact");
    if (loaded) {
      EXPECT_EQ(*loaded, snapshot);
    }
    // Compared as text, so a removal or a rewrite during the load would show.
    EXPECT_EQ(stored(MustStudyCacheService::snapshotKey("u1", "sub-1")), before);
  }
  // None of these texts is a JSON object: an empty one, one that does not parse, a list and a
  // string. They load as no snapshot and raise no error.
  for (const char* text : {"", "not json", "[1]", "\"deck\""}) {
    put(MustStudyCacheService::snapshotKey("u1", "sub-1"), QString::fromUtf8(text));
    EXPECT_FALSE(test::waitFor(cache->loadSnapshot("u1", "sub-1")).has_value()) << text;
  }
}

TEST_F(MustStudyCacheTest, AnEventIsValidOnlyWhenEveryFieldItsKindNeedsIsThere) {
  // Takes just the fields that vary and leaves an unset optional out of the request. Id, deck,
  // version and time are filled in, so a refusal comes from what the case passed or changed
  // afterwards.
  const auto stateEvent = [](std::optional<QString> cardId, std::optional<qint64> order, std::optional<bool> favorite) {
    return MustStudyOfflineEvent::ofState(MustStudyStateRequest{.clientEventId = "s1",
                                                                .deckId = "deck-1",
                                                                .cardId = cardId,
                                                                .contentVersion = 1,
                                                                .currentOrder = order,
                                                                .isFavorite = favorite,
                                                                .occurredAt = "2026-01-01T00:00:00.000Z"});
  };
  struct Case {
    const char* what;
    std::function<MustStudyOfflineEvent()> make;
    bool valid;
  };
  // An answer needs its id, card, chosen key and time, and the deck it is queued for; round 0,
  // version 0 and a negative duration are refused. A state change needs an order or a favourite
  // mark. An order must not be 0 but needs no card, while a favourite needs a card that is not
  // empty, also when the mark is being taken away.
  const Case cases[] = {
      {"an answer", [] { return mustStudyAnswer("e1"); }, true},
      {"an answer of another deck", [] { return mustStudyAnswer("e1", "c1", "A", "deck-2"); }, false},
      {"an answer without id", [] { return mustStudyAnswer(""); }, false},
      {"an answer without card", [] { return mustStudyAnswer("e1", ""); }, false},
      {"an empty answer", [] { return mustStudyAnswer("e1", "c1", ""); }, false},
      {"an answer of round 0", [] { auto e = mustStudyAnswer("e1"); e.attempt->round = 0; return e; }, false},
      {"a negative time", [] { auto e = mustStudyAnswer("e1"); e.attempt->elapsedMilliseconds = -1; return e; }, false},
      {"no answer time", [] { auto e = mustStudyAnswer("e1"); e.attempt->answeredAt.clear(); return e; }, false},
      {"version 0", [] { auto e = mustStudyAnswer("e1"); e.attempt->contentVersion = 0; return e; }, false},
      {"an attempt type without its request", [] { auto e = mustStudyAnswer("e1"); e.attempt.reset(); return e; }, false},
      {"a move", [&] { return stateEvent(std::nullopt, 3, std::nullopt); }, true},
      {"a favourite", [&] { return stateEvent("c1", std::nullopt, true); }, true},
      {"a favourite without card", [&] { return stateEvent(std::nullopt, std::nullopt, true); }, false},
      {"a favourite with an empty card", [&] { return stateEvent("", std::nullopt, false); }, false},
      {"a move to order 0", [&] { return stateEvent(std::nullopt, 0, std::nullopt); }, false},
      {"a state change of nothing", [&] { return stateEvent("c1", std::nullopt, std::nullopt); }, false},
      {"no time", [&] { auto e = stateEvent(std::nullopt, 2, std::nullopt); e.state->occurredAt.clear(); return e; },
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MustStudyCacheService::isValidEvent(c.make(), "deck-1"), c.valid) << c.what;
  }
}

// What a stored queue text loads as, and whether it is written back.
TEST_F(MustStudyCacheTest, AQueueLoadsItsValidEventsAndIsRewrittenOnlyWhenSomethingWasDropped) {
  const QString key = MustStudyCacheService::eventsKey("u1", "deck-1");
  const QString e1 = toQString(mustStudyAnswer("e1").toJson().dump());
  const QString e2 = toQString(mustStudyAnswer("e2").toJson().dump());
  const QString other = toQString(mustStudyAnswer("x", "c1", "A", "deck-2").toJson().dump());
  // Parses and has the form of a state event, but marks a favourite without naming a card, so it
  // is dropped by the validity check and not by the parser.
  const QString badState =
      QStringLiteral(R"({"type":"state","state":{"clientEventId":"s","deckId":"deck-1","contentVersion":1,)"
                     R"("isFavorite":true,"occurredAt":"t"}})");
  struct Case {
    QString text;
    QStringList loaded;
    QString storedAfter;  // what the key holds after the load
  };
  const QString cleaned = "[" + e1 + "," + e2 + "]";
  // The first two texts hold no list: they load as empty and stay as they are. The third is
  // already in order. The last three lose an event of another deck, two elements that are no
  // objects, and an invalid event, which leaves e1 and e2 in their order each time.
  const Case cases[] = {
      {"", {}, ""},
      {"{}", {}, "{}"},
      {"[" + e1 + "," + e2 + "]", {"e1", "e2"}, "[" + e1 + "," + e2 + "]"},
      {"[" + e1 + "," + other + "," + e2 + "]", {"e1", "e2"}, cleaned},
      {"[" + e1 + ",7,\"x\"," + e2 + "]", {"e1", "e2"}, cleaned},
      {"[" + e1 + "," + badState + "," + e2 + "]", {"e1", "e2"}, cleaned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    put(key, c.text);
    EXPECT_EQ(ids(test::waitFor(cache->loadEvents("u1", "deck-1"))), c.loaded);
    const QString after = stored(key);
    // A rewritten queue is compared as parsed JSON, because the way the text is laid out does not
    // matter. Where nothing was dropped the text has to be the same to the letter. The third case
    // equals cleaned from the start and therefore takes the second branch.
    if (c.storedAfter == cleaned && c.text != cleaned) {
      EXPECT_EQ(parseJson(after.toStdString(), json_limits::kStored), parseJson(cleaned.toStdString(), json_limits::kStored));
    } else {
      EXPECT_EQ(after, c.storedAfter);
    }
  }
}

TEST_F(MustStudyCacheTest, ADamagedQueueIsKeptUnderAnotherKeyAndTheQueueStartsOver) {
  const QString key = MustStudyCacheService::eventsKey("u1", "deck-1");
  // Breaks off in the middle and does not parse at all, unlike the {} of the test before, which
  // parses and is left in place.
  put(key, QStringLiteral("[{\"type\":\"attempt\", broken"));
  EXPECT_TRUE(test::waitFor(cache->loadEvents("u1", "deck-1")).empty());
  EXPECT_EQ(stored(key), "[]");
  // Looked up by prefix because the key goes on after the deck id with a part this test leaves
  // open. The closing colon keeps out a deck such as deck-10.
  const QStringList aside = test::waitFor(store->keysWithPrefix("must-study:v1:damaged:events:u1:deck-1:"));
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(stored(aside.front()), "[{\"type\":\"attempt\", broken");
  // Appending after it works on the fresh queue.
  test::waitFor(cache->appendEvent("u1", "deck-1", mustStudyAnswer("e1")));
  EXPECT_EQ(ids(test::waitFor(cache->loadEvents("u1", "deck-1"))), QStringList{"e1"});
}

TEST_F(MustStudyCacheTest, AppendingAQueuedIdChangesNothing) {
  test::waitFor(cache->appendEvent("u1", "deck-1", mustStudyAnswer("e1")));
  test::waitFor(cache->appendEvent("u1", "deck-1", mustStudyAnswer("e2")));
  const QString before = stored(MustStudyCacheService::eventsKey("u1", "deck-1"));
  // The id is the same, the card and the answer are others: the id alone decides, and the event
  // queued first stays. Comparing the stored text also rules out a change inside e1.
  test::waitFor(cache->appendEvent("u1", "deck-1", mustStudyAnswer("e1", "c2", "B")));
  EXPECT_EQ(stored(MustStudyCacheService::eventsKey("u1", "deck-1")), before);
  EXPECT_EQ(ids(test::waitFor(cache->loadEvents("u1", "deck-1"))), (QStringList{"e1", "e2"}));
  // Another user's queue of the same deck is another queue.
  EXPECT_TRUE(test::waitFor(cache->loadEvents("u2", "deck-1")).empty());
}

TEST_F(MustStudyCacheTest, MovingAUserKeyJoinsQueuesKeepsTheTargetsSnapshotAndEmptiesTheSource) {
  // Subject sub-1 has a snapshot only at the source, sub-2 at both ends. The two of sub-2 have 2
  // cards at the source and 3 at the target, so the check below can tell which one survived.
  const MustStudySnapshot guestDeck = mustStudyDeck(3);
  test::waitFor(cache->saveSnapshot("dev", "sub-1", guestDeck));
  test::waitFor(cache->saveSnapshot("dev", "sub-2", mustStudyDeck(2, "sub-2", 1, "deck-9")));
  test::waitFor(cache->saveEvents("dev", "deck-1", {mustStudyAnswer("g1"), mustStudyAnswer("both")}));
  test::waitFor(cache->saveRejected("dev", "deck-1", {mustStudyAnswer("r1")}));
  const MustStudySnapshot accountDeck = mustStudyDeck(3, "sub-2", 2, "deck-9");
  test::waitFor(cache->saveSnapshot("u1", "sub-2", accountDeck));
  // The event named both is queued on either side, to show that joining does not double it.
  test::waitFor(cache->saveEvents("u1", "deck-1", {mustStudyAnswer("both"), mustStudyAnswer("u")}));
  // Another user whose id starts like the device id is not touched.
  test::waitFor(cache->saveEvents("dev2", "deck-1", {mustStudyAnswer("other")}));

  test::waitFor(cache->moveUserKey("dev", "u1"));

  EXPECT_EQ(test::waitFor(cache->loadSnapshot("u1", "sub-1")), guestDeck);
  EXPECT_EQ(test::waitFor(cache->loadSnapshot("u1", "sub-2")), accountDeck);
  // The target's events come first, in their own order, and the source's follow. Since both is
  // already there, only g1 is added.
  EXPECT_EQ(ids(test::waitFor(cache->loadEvents("u1", "deck-1"))), (QStringList{"both", "u", "g1"}));
  EXPECT_EQ(ids(test::waitFor(cache->loadRejected("u1", "deck-1"))), QStringList{"r1"});
  // The colon after dev ends the user part; without it the prefix would also match the keys of
  // dev2, which have to stay.
  EXPECT_TRUE(test::waitFor(store->keysWithPrefix("must-study:v1:snapshot:dev:")).isEmpty());
  EXPECT_TRUE(test::waitFor(store->keysWithPrefix("must-study:v1:events:dev:")).isEmpty());
  EXPECT_EQ(ids(test::waitFor(cache->loadEvents("dev2", "deck-1"))), QStringList{"other"});
}

// The service's requests and the two failures of its own.
class MustStudyApiTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    // Lets the requests through without a sign-in, so no tokens are stored first as in the session
    // tests.
    server->setRequireAuth(false);
    api = std::make_shared<MustStudyApiService>(*client);
  }
  std::shared_ptr<MustStudyApiService> api;
};

TEST_F(MustStudyApiTest, BootstrapSendsTheKnownDeckOnlyWhenThereIsOne) {
  const MustStudySnapshot deck = mustStudyDeck(2);
  // The deck comes under data, in an envelope whose code 0 means success.
  server->on("POST", "/v1/must-study/bootstrap", [&](const test::RecordedRequest&) {
    return test::ScriptedReply::plain(Json{{"code", 0}, {"msg", "ok"}, {"data", test::mustStudyBootstrapReply(deck, true)}});
  });
  const auto first = test::waitFor(api->bootstrap("sub-1", std::nullopt));
  EXPECT_EQ(first.cards, deck.cards);
  test::waitFor(api->bootstrap("sub-1", MustStudyKnownDeck{"deck-1", 3, "mh", 2}));
  const auto requests = server->requests("/v1/must-study/bootstrap");
  ASSERT_EQ(requests.size(), 2);
  // Whole bodies are compared, so the first request would fail even if it sent the known fields as
  // null.
  EXPECT_EQ(requests[0].body, (Json{{"subjectId", "sub-1"}}));
  EXPECT_EQ(requests[1].body, (Json{{"subjectId", "sub-1"},
                                    {"deckId", "deck-1"},
                                    {"knownContentVersion", 3},
                                    {"knownManifestHash", "mh"},
                                    {"knownCardCount", 2}}));
}

TEST_F(MustStudyApiTest, RepliesFailInTheServersWordsOrTheirOwn) {
  struct Case {
    const char* what;
    Json reply;
    bool batch;
    std::optional<QString> failure;  // none when it succeeds
  };
  // The server's own message wins, even an empty one; the service's words appear when the reply
  // has none, as with code 500 alone. A batch reply that reports success but has no items fails as
  // incomplete. In the last case items stands at the top level without an envelope, which is
  // accepted, and the 5 in it is skipped, leaving one item.
  const Case cases[] = {
      {"a refused bootstrap", Json{{"success", false}, {"message", "专题不存在"}}, false, QStringLiteral("专题不存在")},
      {"a bootstrap with code 500", Json{{"code", 500}}, false, QStringLiteral("获取必背专题失败")},
      {"a refused batch in empty words", Json{{"success", false}, {"msg", ""}}, true, QString()},
      {"a batch without items", Json{{"success", true}, {"data", Json{{"count", 1}}}}, true,
       QStringLiteral("同步必背题进度失败：响应不完整")},
      {"a batch with an item list", Json{{"items", Json::array({test::mustStudyItem("e1", true), 5})}}, true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json reply = c.reply;
    // Scripted again for each case, which relies on the newest script for a path being the one
    // that answers. The reply is captured by value because the handler stays with the server after
    // this pass of the loop.
    server->on("POST", c.batch ? "/v1/must-study/events/batch" : "/v1/must-study/bootstrap",
               [reply](const test::RecordedRequest&) { return test::ScriptedReply::plain(reply); });
    std::optional<QString> failure;
    // Only a ServiceError is turned into a result to compare; another kind of exception would
    // leave the test body and fail the test.
    try {
      if (c.batch) {
        const auto items = test::waitFor(api->syncEvents({mustStudyAnswer("e1")}));
        EXPECT_EQ(items.size(), 1u) << "elements that are no objects are skipped";
      } else {
        test::waitFor(api->bootstrap("sub-1", std::nullopt));
      }
    } catch (const ServiceError& e) {
      failure = e.message();
    }
    // The optional tells a failure in empty words from no failure: it then holds an empty text,
    // while std::nullopt means the call went through.
    EXPECT_EQ(failure, c.failure);
  }
  const auto sent = server->requests("/v1/must-study/events/batch");
  ASSERT_FALSE(sent.empty());
  // The three batch cases send the same single event, so the first recorded request stands for
  // them.
  EXPECT_EQ(sent.front().body, (Json{{"events", Json::array({mustStudyAnswer("e1").toJson()})}}));
}

}  // namespace
}  // namespace pellbrook
