/*
 * Runs a must-study repository against a real SQLite file in a temporary directory and a scripted
 * HTTP server, to check how answers are queued, uploaded and merged with the server's progress.
 * Tests seed the snapshot and the event queue through the cache or through the repository's own
 * actions, call sync or refresh, then compare three things: the requests the server recorded, the
 * ids still queued and the snapshot stored. The two server handlers look up their reply when a
 * request arrives, so a test sets the reply before starting the call that needs it. Tests that act
 * during an upload delay the reply and wait for the request to arrive first.
 */
#include "data/areas/must_study/must_study_repository.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

#include "core/errors/app_error.h"
#include "core/json/json.h"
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
using test::mustStudyItem;
using test::RecordedRequest;
using test::ScriptedReply;

const QString kBatchPath = QStringLiteral("/v1/must-study/events/batch");
const QString kBootstrapPath = QStringLiteral("/v1/must-study/bootstrap");

class MustStudyRepositoryTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->setRequireAuth(false);
    db = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                            SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
    cache = std::make_shared<MustStudyCacheService>(std::make_shared<KeyValueServiceSqlite>(db));
    // The repository and the fixture share one cache object, so tests can seed and read the queue
    // behind the repository's back. The subject "sub-1" and user "u1" given here must match the
    // keys used in the direct cache calls below, or the repository would not see the seeded data.
    repository = std::make_shared<MustStudyRepository>("sub-1", "u1", std::make_shared<MustStudyApiService>(*client),
                                                       cache);
    // By default every event is accepted, without a progress of the server's.
    server->on("POST", kBatchPath, [this](const RecordedRequest& r) {
      // Looked up on every request, so a test can install or change its reply after SetUp. While
      // the function is empty the accepting default below applies.
      if (batchReply) return batchReply(r);
      Json items = Json::array();
      for (const Json& e : r.body["events"]) items.push_back(mustStudyItem(eventId(e), true));
      return ScriptedReply::plain(Json{{"success", true}, {"data", Json{{"items", items}}}});
    });
    server->on("POST", kBootstrapPath, [this](const RecordedRequest&) {
      return ScriptedReply::plain(Json{{"success", true}, {"data", bootstrapReply}});
    });
  }
  void TearDown() override {
    // The repository is released before the database it reaches through the cache is closed. The
    // cache still holds the database pointer at that point, hence the explicit close instead of
    // relying on the last owner going away.
    repository.reset();
    db->close();
    ApiTestFixture::TearDown();
  }

  static QString eventId(const Json& event) {
    // An event carries its id inside either "attempt" or "state", depending on its kind; anything
    // without an attempt is read as a state event.
    return toQString(event.contains("attempt") ? event["attempt"]["clientEventId"] : event["state"]["clientEventId"]);
  }
  QStringList queued() {
    QStringList ids;
    for (const auto& e : test::waitFor(cache->loadEvents("u1", "deck-1"))) ids << e.id();
    return ids;
  }
  std::optional<MustStudySnapshot> stored() { return test::waitFor(repository->loadCached()); }
  // The ids of each batch sent, in order.
  std::vector<QStringList> batches() {
    std::vector<QStringList> out;
    for (const auto& r : server->requests(kBatchPath)) {
      QStringList ids;
      for (const Json& e : r.body["events"]) ids << eventId(e);
      out.push_back(ids);
    }
    return out;
  }
  // Stores `deck` and queues one answer per id, as earlier runs would have left them.
  void storeWithQueue(const MustStudySnapshot& deck, const QStringList& ids) {
    // The deck is saved exactly as given: queueing the answers below does not count them in its
    // progress.
    test::waitFor(cache->saveSnapshot("u1", "sub-1", deck));
    std::vector<MustStudyOfflineEvent> events;
    for (const QString& id : ids) events.push_back(mustStudyAnswer(id));
    test::waitFor(cache->saveEvents("u1", "deck-1", events));
  }
  // Returns a reference into the snapshot passed in, so that snapshot has to outlive the result.
  // An unknown card throws, which fails the test instead of comparing against a made-up state.
  const MustStudyCardState& stateOf(const MustStudySnapshot& s, const QString& cardId) {
    for (const auto& state : s.progress.cards) {
      if (state.cardId == cardId) return state;
    }
    throw std::runtime_error("no such card state");
  }
  // A batch reply with one item per sent event, each as `verdict` says.
  void answerEach(std::function<Json(const QString& id)> verdict, int delayMs = 0) {
    // Captured by value, because the handler runs long after answerEach has returned.
    batchReply = [verdict, delayMs](const RecordedRequest& r) {
      Json items = Json::array();
      for (const Json& e : r.body["events"]) items.push_back(verdict(eventId(e)));
      return ScriptedReply::plain(Json{{"success", true}, {"data", Json{{"items", items}}}}).delayed(delayMs);
    };
  }

  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<MustStudyCacheService> cache;
  std::shared_ptr<MustStudyRepository> repository;
  std::function<ScriptedReply(const RecordedRequest&)> batchReply;
  // The second argument leaves the cards out of the reply, so this default is enough only when a
  // deck with its cards is already stored. Without one, refresh fails.
  Json bootstrapReply = test::mustStudyBootstrapReply(mustStudyDeck(3), false);
};

TEST_F(MustStudyRepositoryTest, EventIdsAndTimesHaveTheirFixedForm) {
  clock->set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc()));
  const QString id = MustStudyRepository::newEventId();
  // The time part is the clock's milliseconds times 1000, written in base 36; the test computes it
  // the same way to build the expected pattern.
  const QString micros = QString::number(clock->nowMs() * 1000, 36);
  EXPECT_TRUE(QRegularExpression("^ms-" + micros + "-[0-9a-f]{8}$").match(id).hasMatch()) << id.toStdString();
  // The clock still stands at the instant set above, so it falls to the eight hex digits to keep
  // two ids apart.
  EXPECT_NE(MustStudyRepository::newEventId(), id);
  // Milliseconds are padded to three digits: 89 becomes .089.
  EXPECT_EQ(MustStudyRepository::nowText(), "2026-03-04T05:06:07.089Z");
  for (const char* stale : {"内容已更新", "该专题版本已更新", "专题不存在", "必背题不存在"}) {
    EXPECT_TRUE(MustStudyRepository::isStaleEventError(QString::fromUtf8(stale))) << stale;
  }
  // A missing message and an ordinary refusal must both count as not stale, since a stale event is
  // dropped at once while a refused one stays queued for another try.
  for (const std::optional<QString>& other : {std::optional<QString>(), std::optional<QString>("答案格式错误")}) {
    EXPECT_FALSE(MustStudyRepository::isStaleEventError(other));
  }
}

TEST_F(MustStudyRepositoryTest, TwoQuickAnswersAreQueuedInOrderAndTheSecondBuildsOnTheFirst) {
  const MustStudySnapshot deck = mustStudyDeck(3);
  test::waitFor(cache->saveSnapshot("u1", "sub-1", deck));
  // Both taken on the same copy of the page, the second before the first is stored.
  auto first = repository->applyAttempt(deck, deck.cards[0], "A", 1200);
  auto second = repository->applyAttempt(deck, deck.cards[1], "B", -5);
  const MustStudyAttemptOutcome one = test::waitFor(std::move(first));
  const MustStudyAttemptOutcome two = test::waitFor(std::move(second));
  EXPECT_TRUE(one.isCorrect);
  EXPECT_FALSE(two.isCorrect);
  EXPECT_EQ(stateOf(two.snapshot, "c1").attemptCount, 1);
  EXPECT_EQ(stateOf(two.snapshot, "c2").attemptCount, 1);
  EXPECT_EQ(stored(), two.snapshot);
  const auto events = test::waitFor(cache->loadEvents("u1", "deck-1"));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].attempt->cardId, "c1");
  EXPECT_EQ(events[1].attempt->cardId, "c2");
  // The elapsed time of -5 passed above is stored as 0.
  EXPECT_EQ(events[1].attempt->elapsedMilliseconds, 0);
  EXPECT_EQ(events[0].attempt->round, 1);
}

TEST_F(MustStudyRepositoryTest, AcceptedEventsGoUpInBatchesOfAHundred) {
  QStringList ids;
  for (int i = 0; i < 250; ++i) ids << QStringLiteral("e%1").arg(i);
  storeWithQueue(mustStudyDeck(3), ids);
  test::waitFor(repository->sync(mustStudyDeck(3)));
  const auto sent = batches();
  // 250 events make batches of 100, 100 and 50, all within one sync call and in queue order.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], ids.mid(0, 100));
  EXPECT_EQ(sent[1], ids.mid(100, 100));
  EXPECT_EQ(sent[2], ids.mid(200));
  EXPECT_TRUE(queued().isEmpty());
}

// Replies that do not answer the batch exactly fail and leave queue and snapshot as they were.
TEST_F(MustStudyRepositoryTest, AReplyThatDoesNotAnswerTheBatchExactlyFailsAndKeepsTheQueue) {
  struct Case {
    const char* what;
    std::vector<Json> items;
  };
  // Two events are sent in each case. The last two replies have the right number of items, so
  // comparing counts alone would let them through; the ids have to match one to one.
  const Case cases[] = {
      {"one item missing", {mustStudyItem("e1", true)}},
      {"an item twice", {mustStudyItem("e1", true), mustStudyItem("e1", true)}},
      {"an unknown item", {mustStudyItem("e1", true), mustStudyItem("x", true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->clearRequests();
    storeWithQueue(mustStudyDeck(3), {"e1", "e2"});
    const auto before = stored();
    const std::vector<Json> items = c.items;
    batchReply = [items](const RecordedRequest&) {
      return ScriptedReply::plain(Json{{"items", Json(items)}});
    };
    try {
      test::waitFor(repository->sync(mustStudyDeck(3)));
      ADD_FAILURE() << "the sync succeeded";
    } catch (const ServiceError& e) {
      // The message is checked too, so that a failure for some other reason does not pass for the
      // incomplete reply.
      EXPECT_EQ(e.message(), "同步必背题进度失败：响应不完整");
    }
    EXPECT_EQ(queued(), (QStringList{"e1", "e2"}));
    EXPECT_EQ(stored(), before);
  }
}

TEST_F(MustStudyRepositoryTest, AStaleEventIsDroppedAndTheDeckIsFetchedAgain) {
  storeWithQueue(mustStudyDeck(3), {"e1", "e2"});
  answerEach([](const QString& id) {
    // The text is one of those isStaleEventError recognises, which is what separates this refusal
    // from the ones that keep the event queued.
    return id == "e1" ? mustStudyItem(id, false, "专题不存在") : mustStudyItem(id, true);
  });
  MustStudyProgress fromServer = mustStudyDeck(3).progress;
  fromServer.cards[2].isFavorite = true;
  // Only the progress is replaced. The reply still has no cards, so the resulting snapshot relies
  // on the ones already stored.
  bootstrapReply["progress"] = fromServer.toJson();
  const auto result = test::waitFor(repository->sync(mustStudyDeck(3)));
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_EQ(server->requestCount(kBootstrapPath), 1);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(stateOf(*result, "c3").isFavorite) << "the bootstrap's progress is stored";
}

TEST_F(MustStudyRepositoryTest, ARefusalDropsTheAcceptedKeepsTheRefusedAndStops) {
  QStringList ids{"e1", "e2", "e3"};
  // Together with e1 to e3 this makes 103 events, three more than one batch holds.
  for (int i = 0; i < 100; ++i) ids << QStringLiteral("more%1").arg(i);
  storeWithQueue(mustStudyDeck(3), ids);
  answerEach([](const QString& id) {
    return id == "e2" ? mustStudyItem(id, false, "答案格式错误") : mustStudyItem(id, true);
  });
  test::waitFor(repository->sync(mustStudyDeck(3)));
  EXPECT_EQ(batches().size(), 1u) << "no second batch after a refusal";
  // The first batch holds e1 to e3 and more0 to more96. Its 99 accepted events leave the queue, e2
  // stays at the front, and more97 to more99 were never sent.
  EXPECT_EQ(queued(), (QStringList{"e2", "more97", "more98", "more99"}));
  // A first refusal neither fetches the deck again nor sets the event aside; that comes with the
  // third, as the next test shows.
  EXPECT_EQ(server->requestCount(kBootstrapPath), 0);
  EXPECT_EQ(test::waitFor(repository->setAsideCount("deck-1")), 0);
}

TEST_F(MustStudyRepositoryTest, TheThirdRefusalSetsTheEventAside) {
  storeWithQueue(mustStudyDeck(3), {"e1", "e2"});
  answerEach([](const QString& id) {
    return id == "e1" ? mustStudyItem(id, false, "答案格式错误") : mustStudyItem(id, true);
  });
  // The first run sends e1 and e2 and only e2 is accepted; the second and third send e1 alone. The
  // refusals must be counted across separate sync calls for the third to take effect.
  for (int run = 1; run <= 3; ++run) {
    test::waitFor(repository->sync(mustStudyDeck(3)));
    SCOPED_TRACE(run);
    EXPECT_EQ(queued(), run < 3 ? QStringList{"e1"} : QStringList{});
    EXPECT_EQ(test::waitFor(repository->setAsideCount("deck-1")), run < 3 ? 0 : 1);
  }
  const auto aside = test::waitFor(cache->loadRejected("u1", "deck-1"));
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].id(), "e1");
  // The server's progress replaces the local one that still counted it.
  EXPECT_EQ(server->requestCount(kBootstrapPath), 1);
  test::waitFor(repository->sync(mustStudyDeck(3)));
  EXPECT_EQ(batches().size(), 3u) << "a set-aside event is never sent again";
}

TEST_F(MustStudyRepositoryTest, AnAnswerDuringAnUploadStaysQueuedAndIsReplayedOverTheServersProgress) {
  const MustStudySnapshot deck = mustStudyDeck(3);
  test::waitFor(cache->saveSnapshot("u1", "sub-1", deck));
  const auto first = test::waitFor(repository->applyAttempt(deck, deck.cards[0], "A", 10));
  const QString firstId = test::waitFor(cache->loadEvents("u1", "deck-1")).front().id();
  // The server's own view: c1 answered, and a favourite the app never had. The
  // connection is lost before the answer given meanwhile goes up.
  MustStudyProgress fromServer = first.snapshot.progress;
  fromServer.cards[2].isFavorite = true;
  int calls = 0;
  batchReply = [&](const RecordedRequest& r) {
    // The first batch is accepted and the second gets a 503, so the run as a whole fails after
    // part of its work is done.
    if (++calls > 1) return ScriptedReply::plain(Json{{"error", "unavailable"}}, 503);
    Json items = Json::array();
    for (const Json& e : r.body["events"]) items.push_back(mustStudyItem(eventId(e), true, {}, fromServer));
    return ScriptedReply::plain(Json{{"items", items}}).delayed(400);
  };

  auto uploading = repository->sync(first.snapshot);
  // The second answer must come after the first batch has left, or it could travel in that batch.
  // The 400 ms delay on the reply keeps the upload open meanwhile.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatchPath) == 1; }));
  const auto during = test::waitFor(repository->applyAttempt(first.snapshot, deck.cards[1], "A", 10));
  EXPECT_EQ(stateOf(during.snapshot, "c2").attemptCount, 1);
  EXPECT_ANY_THROW(test::waitFor(std::move(uploading)));

  const QStringList left = queued();
  // The first event is gone although the run failed: an accepted batch is taken off the queue and
  // its progress stored before the next batch is tried.
  ASSERT_EQ(left.size(), 1);
  EXPECT_NE(left.front(), firstId);
  const auto after = stored();
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(stateOf(*after, "c3").isFavorite);
  EXPECT_EQ(stateOf(*after, "c1").attemptCount, 1);
  EXPECT_EQ(stateOf(*after, "c2").attemptCount, 1) << "replayed over the server's progress";
}

// The run in flight ends on a refusal; the syncs asked for meanwhile make one
// more run, which sends the refused answer again with the one given meanwhile.
TEST_F(MustStudyRepositoryTest, SyncsAskedForDuringAnUploadCauseExactlyOneMore) {
  const MustStudySnapshot deck = mustStudyDeck(3);
  storeWithQueue(deck, {"e1"});
  answerEach([](const QString& id) { return id == "e1" ? mustStudyItem(id, false, "答案格式错误") : mustStudyItem(id, true); },
             300);
  auto running = repository->sync(deck);
  // Only once the batch has arrived is the run truly in flight; the answer and the three syncs
  // below then fall within the 300 ms delay.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatchPath) == 1; }));
  test::waitFor(repository->applyAttempt(deck, deck.cards[1], "A", 10));
  const QString added = queued().back();
  std::vector<QCoro::Task<std::optional<MustStudySnapshot>>> waiting;
  for (int i = 0; i < 3; ++i) waiting.push_back(repository->sync(deck));
  test::waitFor(std::move(running));
  for (auto& task : waiting) test::waitFor(std::move(task));
  const auto sent = batches();
  // Four sync calls give two batches: one for the run in flight and one shared by the three that
  // waited.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], QStringList{"e1"});
  EXPECT_EQ(sent[1], (QStringList{"e1", added}));
  // e1 has been refused twice by now, one short of being set aside, so it is still queued while
  // the added answer is gone.
  EXPECT_EQ(queued(), QStringList{"e1"});
}

TEST_F(MustStudyRepositoryTest, ARefreshWithoutCacheSendsOnlyTheSubjectAndNeedsTheCards) {
  EXPECT_THROW(
      {
        try {
          test::waitFor(repository->refresh());
        } catch (const ServiceError& e) {
          EXPECT_EQ(e.message(), "必背题内容未完整下载，请刷新后重试");
          // Thrown again so that the surrounding EXPECT_THROW also sees the exception and checks
          // its type.
          throw;
        }
      },
      ServiceError);
  const auto sent = server->requests(kBootstrapPath);
  ASSERT_EQ(sent.size(), 1);
  // Compared as a whole body: with nothing stored, no deck id or card count may be sent.
  EXPECT_EQ(sent[0].body, (Json{{"subjectId", "sub-1"}}));
  EXPECT_FALSE(stored().has_value());
  EXPECT_EQ(server->requestCount(kBatchPath), 0);

  // With the cards it is stored, and the next refresh names what it holds.
  bootstrapReply = test::mustStudyBootstrapReply(mustStudyDeck(3), true);
  EXPECT_EQ(test::waitFor(repository->refresh()).cards, mustStudyDeck(3).cards);
  // The same reply without cards that failed above now succeeds, because the stored deck supplies
  // them.
  bootstrapReply = test::mustStudyBootstrapReply(mustStudyDeck(3), false);
  test::waitFor(repository->refresh());
  const Json known = server->requests(kBootstrapPath).back().body;
  EXPECT_EQ(known["knownCardCount"], 3);
  EXPECT_EQ(known["deckId"], "deck-1");
}

TEST_F(MustStudyRepositoryTest, AnOlderSnapshotHandedInNeverReplacesTheNewerStoredOne) {
  const MustStudySnapshot newer = mustStudyDeck(3, "sub-1", 2);
  test::waitFor(cache->saveSnapshot("u1", "sub-1", newer));
  // The older version has four cards and the newer three, so c4 exists only in the copy the page
  // hands in.
  const MustStudySnapshot older = mustStudyDeck(4, "sub-1", 1);

  const auto answered = test::waitFor(repository->applyAttempt(older, older.cards[0], "A", 10));
  EXPECT_EQ(answered.snapshot.deck.contentVersion, 2);
  EXPECT_EQ(stateOf(answered.snapshot, "c1").attemptCount, 1);
  // The event carries the version of the stored deck it was applied to, not version 1 of the deck
  // passed in.
  EXPECT_EQ(test::waitFor(cache->loadEvents("u1", "deck-1")).back().attempt->contentVersion, 2);

  const auto favourite = test::waitFor(repository->toggleFavorite(older, "c2"));
  EXPECT_TRUE(stateOf(favourite, "c2").isFavorite);
  EXPECT_EQ(stateOf(favourite, "c1").attemptCount, 1) << "built on the stored progress";

  // A card the newer version no longer has: the page is told.
  for (const auto& action : std::vector<std::function<void()>>{
           [&] { test::waitFor(repository->applyAttempt(older, older.cards[3], "A", 10)); },
           [&] { test::waitFor(repository->toggleFavorite(older, "c4")); }}) {
    try {
      action();
      ADD_FAILURE() << "an action on a card that is gone succeeded";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.message(), MustStudyRepository::kCardGone);
    }
  }
  test::waitFor(repository->applyState(older, 2));
  // Refusing everything once keeps the events queued without fetching a bootstrap, so what is
  // stored afterwards comes from the local deck and not from the server's reply.
  answerEach([](const QString& id) { return mustStudyItem(id, false, "答案格式错误"); });
  test::waitFor(repository->sync(older));
  const auto kept = stored();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->deck.contentVersion, 2);
  EXPECT_EQ(kept->cards.size(), 3u);
  // The position set by applyState survives the sync, even though the older deck was passed to
  // both calls.
  EXPECT_EQ(kept->progress.currentOrder, 2);
}

}  // namespace
}  // namespace pellbrook
