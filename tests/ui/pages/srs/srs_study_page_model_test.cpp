/*
 * Plays whole study sessions against a scripted server and a real SQLite file, and checks that
 * every rating reaches the server once, with the right card and time. A session loads its cards,
 * takes ratings timed by the fixture's clock, and sends them as one batch after the last card; the
 * page closes when the batch is accepted. Logs not yet accepted wait in an outbox in the user
 * database, per owner and with their idempotency key, so they outlive failures and restarts.
 * startApp() imitates such a restart by changing the container and router while keeping the
 * database. Later tests swap in a server that remembers keys.
 */
#include "ui/pages/srs/srs_study_page_model.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/areas/srs/srs_providers.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/session/user_data_owner_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "core/platform/qml_engine_setup.h"
#include "support/api_test_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kReview = QStringLiteral("/v1/srs/review-cards");
const QString kNew = QStringLiteral("/v1/srs/new-cards");
const QString kBatch = QStringLiteral("/v1/srs/study-logs/batch");

// The two sides differ only in their prefix, "问 c1" on the front and "答 c1" on the back, so a
// card's text tells both the card and the side.
Json card(const QString& id) {
  return Json{{"id", toStd(id)},           {"deckId", "deck_1"}, {"front", toStd("问 " + id)},
              {"back", toStd("答 " + id)}, {"imageUrl", nullptr}, {"createdAt", "2026-01-01T00:00:00Z"}};
}

Json cards(std::initializer_list<const char*> ids) {
  Json list = Json::array();
  for (const char* id : ids) list.push_back(card(QString::fromLatin1(id)));
  return list;
}

// One entry of a batch as the server should receive it, with the study time in whole seconds.
Json studyLog(const char* cardId, int rating, qint64 seconds) {
  return Json{{"cardId", cardId}, {"rating", rating}, {"studyTime", seconds}};
}

class SrsStudyPageTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->setRequireAuth(false);
    // Opened once per test and kept across startApp(), which is what lets logs outlive a simulated
    // restart.
    userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                                SqliteDatabase::Mode::ReadWriteCreate,
                                                UserDatabaseBootstrap::prepareSchema));
    server->on("GET", kReview, [this](const RecordedRequest&) {
      // The load takes "a minute" on the app's clock: none of it is study time.
      clock->advanceSeconds(60);
      return ScriptedReply::plain({{"success", true}, {"cards", reviewCards}});
    });
    // New cards come under "data", while the review cards above come under "cards".
    server->on("GET", kNew, [this](const RecordedRequest&) {
      return ScriptedReply::plain({{"success", true}, {"data", newCards}});
    });
    server->on("POST", kBatch, [this](const RecordedRequest&) {
      // Queued replies are used up in order; after them every batch succeeds. A test therefore
      // queues only its failures or delays.
      if (batchReplies.empty()) return ScriptedReply::plain({{"success", true}});
      ScriptedReply next = batchReplies.front();
      batchReplies.erase(batchReplies.begin());
      return next;
    });
    startApp(QStringLiteral("u1"));
  }

  void TearDown() override {
    // The models go first because they work on the container, and the database is closed only
    // after the container using it has been disposed.
    pages.clear();
    if (container) container->dispose();
    userDb->close();
    ApiTestFixture::TearDown();
  }

  // A run of the app: a new container over the same user database, `owner` signed in.
  void startApp(std::optional<QString> owner) {
    // The old run is taken down fully before the new container is built. Messages and the server's
    // request log are not cleared, so they add up over all runs of a test.
    pages.clear();
    if (container) container->dispose();
    const QString base = server->baseUrl();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        fixedUserDataOwner(owner), state::overrideWithValue(userSqliteProvider, DatabaseHandle(userDb)),
        srsApiServiceProvider.overrideWith([base](state::Ref&) { return std::make_shared<SrsApiService>(base); })});
    router = std::make_unique<AppRouter>(buildRouteTable());
    router->go(QStringLiteral("/srs/dashboard"));
  }

  // A study page pushed over the dashboard; waits until its load has ended.
  SrsStudyPageModel* openStudy(const QString& deckId = {}, const QString& deckTitle = {}) {
    // The router only records the page here; the model is built by hand with the same deck, and
    // both share the router so that closing the study shows in it.
    router->pushPage(QStringLiteral("SrsStudyPage"), {{"deckId", deckId}, {"deckTitle", deckTitle}});
    // Earlier models are kept alive, which lets one session overlap with the next.
    pages.push_back(std::make_unique<SrsStudyPageModel>(container, deckId, deckTitle, router.get()));
    SrsStudyPageModel* vm = pages.back().get();
    QObject::connect(vm, &PageModel::message, vm,
                     [this](const QString& text, PageModel::MessageKind, int) { messages << text; });
    // "error" and "empty" end the wait too, so callers that need cards have to check for them.
    EXPECT_TRUE(test::waitUntil([vm] { return vm->status() != QStringLiteral("loading"); }));
    return vm;
  }

  bool studyShown() const { return router->visiblePage().page == QStringLiteral("SrsStudyPage"); }

  // Gives the logs of every batch request in order of arrival, resent ones included.
  std::vector<Json> batches() const {
    std::vector<Json> sent;
    for (const RecordedRequest& r : server->requests(kBatch)) sent.push_back(r.body.value("logs", Json()));
    return sent;
  }

  // The idempotency key of each batch sent, in order.
  QStringList batchKeys() const {
    // One entry per request, so the same index in batches() belongs to the same request.
    QStringList keys;
    for (const RecordedRequest& r : server->requests(kBatch)) keys << r.header(QStringLiteral("Idempotency-Key"));
    return keys;
  }

  // Asks the outbox of the current container, so it covers the signed-in owner only.
  std::vector<SrsStudyLog> pendingLogs() {
    auto outbox = test::waitFor(state::awaitFuture(*container, srsStudyLogOutboxProvider));
    return test::waitFor(outbox->pending());
  }

  // Reads the database directly and can look at any owner, signed in or not. An outbox that has
  // been emptied is stored as "[]".
  QString storedLogs(const QString& owner) {
    KeyValueServiceSqlite store(userDb);
    return test::waitFor(store.getValue(SrsStudyLogOutbox::storageKey(owner)));
  }

  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<state::Container> container;
  std::unique_ptr<AppRouter> router;
  std::vector<std::unique_ptr<SrsStudyPageModel>> pages;
  QStringList messages;
  Json reviewCards = cards({"c1", "c2", "c3"});
  Json newCards = Json::array();
  std::vector<ScriptedReply> batchReplies;
};

// Times are cut to whole seconds, not rounded: 2500 ms gives 2, 1999 ms gives 1 and 7000 ms gives
// 7. The minute added during the load must not show up in the first card, which would otherwise
// read 62.
TEST_F(SrsStudyPageTest, ThreeCardsSendOneBatchOfTheRatingsAndWholeSecondsThenClose) {
  SrsStudyPageModel* vm = openStudy(QStringLiteral("deck_1"), QStringLiteral("中国地理"));
  ASSERT_TRUE(vm->hasCards());
  EXPECT_EQ(vm->title(), QStringLiteral("中国地理 1/3"));
  EXPECT_EQ(server->requests(kReview).front().query.queryItemValue("deckId"), "deck_1");

  // Rated before it is flipped: still taken.
  clock->advanceMs(2500);
  vm->rate(4);
  EXPECT_EQ(vm->title(), QStringLiteral("中国地理 2/3"));
  clock->advanceMs(1999);
  // Flipping does not restart the timing: the second card's 1999 ms all passed before the flip and
  // still count.
  vm->flip();
  EXPECT_EQ(vm->caption(), QStringLiteral("答案"));
  vm->rate(1);
  EXPECT_EQ(vm->caption(), QStringLiteral("问题"));
  clock->advanceMs(7000);
  // Two of the three cards are rated, and nothing may be sent before the last one.
  EXPECT_EQ(batches().size(), 0u);
  vm->rate(3);

  // The page closes only after the batch is accepted, so its closing marks the end of the upload.
  ASSERT_TRUE(test::waitUntil([&] { return !studyShown(); }));
  ASSERT_EQ(batches().size(), 1u);
  EXPECT_EQ(batches().front(), Json::array({studyLog("c1", 4, 2), studyLog("c2", 1, 1), studyLog("c3", 3, 7)}));
  EXPECT_EQ(messages, QStringList{QStringLiteral("学习记录已提交")});
  EXPECT_EQ(server->requestCount(kNew), 0);
  EXPECT_TRUE(pendingLogs().empty());
  EXPECT_EQ(storedLogs("u1"), "[]");
}

TEST_F(SrsStudyPageTest, NewCardsAreAskedOnlyWhenNoneAreDueAndNoneAtAllIsAnEmptyDeck) {
  struct Case {
    const char* what;
    Json review;
    Json fresh;
    int newRequests;
    const char* status;
    const char* title;
  };
  // The first case offers a new card as well, yet must not ask for it. The third has no cards, so
  // its title goes without the counter.
  const Case cases[] = {
      {"cards due", cards({"c1", "c2"}), cards({"n1"}), 0, "ready", "卡片学习 1/2"},
      {"nothing due", Json::array(), cards({"n1", "n2", "n3"}), 1, "ready", "卡片学习 1/3"},
      {"nothing at all", Json::array(), Json::array(), 1, "empty", "卡片学习"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->clearRequests();
    // Both lists are set before the page opens, because the load starts with the model.
    reviewCards = c.review;
    newCards = c.fresh;
    SrsStudyPageModel* vm = openStudy();
    EXPECT_EQ(vm->status(), QString::fromLatin1(c.status));
    EXPECT_EQ(vm->title(), QString::fromUtf8(c.title));
    EXPECT_EQ(server->requestCount(kNew), c.newRequests);
    for (const RecordedRequest& r : server->requests()) {
      // A page opened without a deck id asks for "default", in both kinds of request.
      EXPECT_EQ(r.query.queryItemValue("deckId"), "default") << r.path.toStdString();
    }
    router->pop();
  }
}

TEST_F(SrsStudyPageTest, AFailedBatchKeepsItsLogsAndItsKeyAndGoesAgainBeforeTheNewOnes) {
  reviewCards = cards({"c1", "c2"});
  // The two failures meet the first two requests; from the third on the server accepts.
  batchReplies = {ScriptedReply::plain({{"success", true}}, 503), ScriptedReply::plain({{"success", true}}, 201)};
  SrsStudyPageModel* vm = openStudy();
  vm->rate(2);
  // The first card was rated at once and logs 0 seconds; this gives the second card 3.
  clock->advanceSeconds(3);
  vm->rate(3);
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 1; }));
  EXPECT_EQ(messages.back(), QStringLiteral("提交失败: 服务暂时不可用，请稍后重试"));
  EXPECT_TRUE(studyShown());
  // After a failure the page stays on its last card, which can be rated again to start another
  // attempt.
  EXPECT_EQ(vm->title(), QStringLiteral("卡片学习 2/2"));

  // 201 is no success either.
  clock->advanceSeconds(1);
  // The card's time still runs from when it was shown, so this log reads 3 + 1 = 4 seconds.
  vm->rate(4);
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages.back(), QStringLiteral("提交失败: 操作失败，请稍后重试"));

  // No time has passed since the previous rating, so this one logs 4 seconds too. The upload it
  // starts sends the failed batch first and then the newer logs.
  vm->rate(1);
  ASSERT_TRUE(test::waitUntil([&] { return !studyShown(); }));
  // The failed batch goes again as it was, under its key, until taken; the
  // ratings given since follow in a batch of their own.
  const auto sent = batches();
  // The first batch meets 503, 201 and success in turn, and the newer ratings make the fourth
  // request.
  ASSERT_EQ(sent.size(), 4u);
  const Json first = Json::array({studyLog("c1", 2, 0), studyLog("c2", 3, 3)});
  EXPECT_EQ(sent[0], first);
  EXPECT_EQ(sent[1], first);
  EXPECT_EQ(sent[2], first);
  // Both later ratings are of the second card. They are neither merged nor added to the failed
  // batch, whose contents have to stay the same under its key.
  EXPECT_EQ(sent[3], Json::array({studyLog("c2", 4, 4), studyLog("c2", 1, 4)}));
  const QStringList keys = batchKeys();
  EXPECT_FALSE(keys[0].isEmpty());
  EXPECT_EQ(keys[1], keys[0]);
  EXPECT_EQ(keys[2], keys[0]);
  EXPECT_FALSE(keys[3].isEmpty());
  EXPECT_NE(keys[3], keys[0]);
  EXPECT_EQ(messages.back(), QStringLiteral("学习记录已提交"));
  EXPECT_TRUE(pendingLogs().empty());
}

TEST_F(SrsStudyPageTest, ARatingDuringAnUploadSurvivesItAndGoesOnceInTheNextBatch) {
  reviewCards = cards({"c1"});
  // Holding the answer for 400 ms leaves time to rate again while the batch is out.
  batchReplies = {ScriptedReply::plain({{"success", true}}).delayed(400)};
  SrsStudyPageModel* vm = openStudy();
  vm->rate(3);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatch) == 1; }));
  // The only card is rated a second time. The log joins the outbox during the upload, and clearing
  // the accepted batch must not take it along.
  vm->rate(1);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatch) == 2; }));
  // The request count shows only that the second batch was sent; an empty outbox shows that its
  // answer was handled as well.
  ASSERT_TRUE(test::waitUntil([&] { return pendingLogs().empty(); }));
  const auto sent = batches();
  EXPECT_EQ(sent[0], Json::array({studyLog("c1", 3, 0)}));
  EXPECT_EQ(sent[1], Json::array({studyLog("c1", 1, 0)}));
  // The page closed once, with one word.
  EXPECT_EQ(messages, QStringList{QStringLiteral("学习记录已提交")});
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("SrsDashboardPage"));
}

TEST_F(SrsStudyPageTest, PendingLogsOutliveARestartAndGoOnlyInTheirOwnersBatch) {
  reviewCards = cards({"c1"});
  batchReplies = {ScriptedReply::plain({{"success", true}}, 500)};
  SrsStudyPageModel* first = openStudy();
  clock->advanceSeconds(5);
  first->rate(2);
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 1; }));
  // The rating has to be on disk already, since the next line of events drops the whole run.
  EXPECT_NE(storedLogs("u1"), "[]");

  // Another user after a restart: their batch holds their rating only.
  startApp(QStringLiteral("u2"));
  // This session runs on the same database file, so only the owner keeps the first user's waiting
  // log out of its batch.
  SrsStudyPageModel* other = openStudy();
  clock->advanceSeconds(2);
  other->rate(4);
  ASSERT_TRUE(test::waitUntil([&] { return !studyShown(); }));
  // Requests are counted over all runs: index 0 is the first user's failed batch and index 1 the
  // second user's.
  ASSERT_EQ(batches().size(), 2u);
  EXPECT_EQ(batches()[1], Json::array({studyLog("c1", 4, 2)}));

  // The first user again: what waited goes with the next batch.
  startApp(QStringLiteral("u1"));
  SrsStudyPageModel* again = openStudy();
  clock->advanceSeconds(1);
  again->rate(3);
  ASSERT_TRUE(test::waitUntil([&] { return !studyShown(); }));
  // Two more requests: the old batch under its old key, then the new rating by itself.
  ASSERT_EQ(batches().size(), 4u);
  EXPECT_EQ(batches()[2], Json::array({studyLog("c1", 2, 5)}));
  EXPECT_EQ(batchKeys()[2], batchKeys()[0]) << "the batch of the earlier run goes under its key";
  EXPECT_EQ(batches()[3], Json::array({studyLog("c1", 3, 1)}));
  EXPECT_EQ(storedLogs("u1"), "[]");
  EXPECT_EQ(storedLogs("u2"), "[]");
}

// From the keyboard: Space flips the card, Esc closes the study.
TEST_F(SrsStudyPageTest, SpaceFlipsAndEscClosesTheStudy) {
  // The page builds its own model from QML here, so openStudy() is not used and the route is
  // pushed by hand.
  router->pushPage(QStringLiteral("SrsStudyPage"), {{"deckId", ""}, {"deckTitle", ""}});
  // Declared before the engine and the window, so it is destroyed after both and stays valid for
  // as long as the page can reach it.
  PageScope scope(container, router.get());
  QQmlEngine engine;
  configureQmlEngine(engine);
  PageScope::install(engine.rootContext(), &scope);
  std::string error;
  auto window = test::showQmlWindow(engine, R"(
    import QtQuick
    import Pellbrook
    Window {
      width: 800; height: 600; visible: true
      FocusScope {
        anchors.fill: parent
        focus: true
        SrsStudyPage { anchors.fill: parent }
      }
    })", &error);
  ASSERT_TRUE(window) << error;
  QQuickItem* page = test::findQuickItem(window->contentItem(), QStringLiteral("srsStudyPage"));
  ASSERT_TRUE(page);
  auto* vm = page->property("model").value<SrsStudyPageModel*>();
  // The keys act on a card, so the load has to be over before the first one is pressed.
  ASSERT_TRUE(vm && test::waitUntil([vm] { return vm->hasCards(); }));
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_TRUE(vm->flipped());
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_FALSE(vm->flipped()) << "Space turns it back";
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !studyShown(); })) << "Esc closes the study";
}

// A stand-in for a server that takes each batch once per idempotency key,
// and counts the logs it took per card.
class SrsKeyedServerTest : public SrsStudyPageTest {
 protected:
  void SetUp() override {
    SrsStudyPageTest::SetUp();
    // Takes the place of the base fixture's batch handler, so batchReplies has no effect in these
    // tests.
    server->on("POST", kBatch, [this](const RecordedRequest& r) {
      const QString key = r.header(QStringLiteral("Idempotency-Key"));
      // A known key adds nothing to the counts, while a batch without a key is counted each time,
      // so sending one twice would show.
      if (key.isEmpty() || !takenKeys.contains(key)) {
        for (const Json& log : r.body.value("logs", Json::array())) ++taken[log["cardId"].get<std::string>()];
        if (!key.isEmpty()) takenKeys.insert(key);
      }
      // The answer of a batch taken can still be lost on its way back.
      if (!lostAnswers.empty()) {
        // The logs are already counted at this point, so a failure sent from here stands for a
        // batch that was taken although the app hears otherwise.
        ScriptedReply lost = lostAnswers.front();
        lostAnswers.erase(lostAnswers.begin());
        return lost;
      }
      return ScriptedReply::plain({{"success", true}});
    });
  }
  QSet<QString> takenKeys;
  // Logs taken per card id, across all sessions of a test.
  std::map<std::string, int> taken;
  std::vector<ScriptedReply> lostAnswers;
};

// A second session while the first one's batch is still out (and its answer
// then lost): every rating reaches the server once.
TEST_F(SrsKeyedServerTest, ASecondSessionDuringAHeldBatchSendsNoRatingTwice) {
  // The first batch is taken at once, but its answer arrives 400 ms later and reports a failure.
  lostAnswers = {ScriptedReply::plain({{"success", true}}, 503).delayed(400)};
  SrsStudyPageModel* first = openStudy();
  first->rate(3);
  first->rate(3);
  first->rate(3);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatch) == 1; }));

  // Opened while that answer is still held, so two sessions share one outbox.
  SrsStudyPageModel* second = openStudy();
  ASSERT_TRUE(second->hasCards());
  second->rate(2);
  second->rate(2);
  second->rate(2);
  // The first batch's answer is lost: its logs wait for the next session, under their key.
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains(QStringLiteral("提交失败: 服务暂时不可用，请稍后重试")); }));
  // The order in which the two messages come is left open; both have to arrive before the third
  // session starts.
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains(QStringLiteral("学习记录已提交")); }));
  // One card is enough for the last session: its single rating completes the study and sends
  // whatever still waits.
  reviewCards = cards({"c1"});
  SrsStudyPageModel* third = openStudy();
  third->rate(4);
  ASSERT_TRUE(test::waitUntil([&] { return pendingLogs().empty(); }));
  // Three ratings from each of the first two sessions and one from the third: the first card gets
  // 3, the others 2 each.
  EXPECT_EQ(taken, (std::map<std::string, int>{{"c1", 3}, {"c2", 2}, {"c3", 2}})) << "7 ratings, 7 logs";
  // No batch ever held a log another batch held.
  const auto sent = batches();
  const QStringList keys = batchKeys();
  // Requests repeated under one key fall together here, leaving one entry for each distinct batch.
  std::map<QString, Json> byKey;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (byKey.contains(keys[i])) {
      EXPECT_EQ(byKey[keys[i]], sent[i]) << "a key always names the same logs";
    }
    byKey[keys[i]] = sent[i];
  }
  size_t logs = 0;
  for (const auto& [key, batch] : byKey) logs += batch.size();
  // A log placed in two batches under different keys would push this sum above 7.
  EXPECT_EQ(logs, 7u);
}

// The app gone after the server took a batch but before it heard so: the next
// start sends the batch again under its key, kept with it on disk.
TEST_F(SrsKeyedServerTest, ABatchCutOffByARestartGoesAgainUnderItsKey) {
  // The server takes the batch and the app sees a 502, so the logs stay in the outbox although
  // they have been counted.
  lostAnswers = {ScriptedReply::plain({{"success", true}}, 502)};
  SrsStudyPageModel* first = openStudy();
  first->rate(3);
  first->rate(3);
  first->rate(3);
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 1; }));
  ASSERT_EQ(batchKeys().size(), 1);
  const QString key = batchKeys().front();
  EXPECT_TRUE(storedLogs("u1").contains(key)) << "the key is kept with the batch";

  startApp(QStringLiteral("u1"));
  SrsStudyPageModel* again = openStudy();
  again->rate(4);
  again->rate(4);
  again->rate(4);
  ASSERT_TRUE(test::waitUntil([&] { return !studyShown(); }));
  // The batch of the first run, the same batch sent again, and the batch with the three new
  // ratings.
  ASSERT_EQ(batchKeys().size(), 3);
  EXPECT_EQ(batchKeys()[1], key);
  // Each card has one rating from each run. The repeated batch adds none because its key is known;
  // otherwise every count would be 3.
  EXPECT_EQ(taken, (std::map<std::string, int>{{"c1", 2}, {"c2", 2}, {"c3", 2}}));
  EXPECT_EQ(storedLogs("u1"), "[]");
}

TEST_F(SrsStudyPageTest, ANewPageStartsOnTheFrontOfItsFirstCard) {
  SrsStudyPageModel* first = openStudy();
  first->flip();
  ASSERT_TRUE(first->flipped());
  EXPECT_EQ(first->cardText(), QStringLiteral("答 c1"));
  // The closed model is still held by the fixture, so the new page has to start fresh while a
  // flipped one exists.
  first->close();
  SrsStudyPageModel* second = openStudy();
  EXPECT_FALSE(second->flipped());
  EXPECT_EQ(second->caption(), QStringLiteral("问题"));
  EXPECT_EQ(second->cardText(), QStringLiteral("问 c1"));
}

TEST_F(SrsStudyPageTest, AFailedLoadShowsItsErrorAndLoadsAgainOnRequest) {
  // The handler below holds this by reference and counts it down: the first request finds 1 and is
  // refused, the next finds 0 and gets the card.
  int refusals = 1;
  server->on("GET", kReview, [&](const RecordedRequest&) {
    if (refusals-- > 0) return ScriptedReply::plain({{"success", true}}, 502);
    return ScriptedReply::plain({{"success", true}, {"cards", cards({"c9"})}});
  });
  SrsStudyPageModel* vm = openStudy();
  const QString words = QStringLiteral("加载卡片失败: 服务暂时不可用，请稍后重试");
  EXPECT_EQ(vm->status(), QStringLiteral("error"));
  EXPECT_EQ(vm->errorText(), words);
  // The failure is both kept on the page as its error text and announced once as a message.
  EXPECT_EQ(messages, QStringList{words});
  EXPECT_FALSE(vm->hasCards());

  vm->retry();
  ASSERT_TRUE(test::waitUntil([vm] { return vm->status() == QStringLiteral("ready"); }));
  // The card "c9" comes only from this test's handler, so its text shows that the retry made a new
  // request.
  EXPECT_EQ(vm->cardText(), QStringLiteral("问 c9"));
}

}  // namespace
}  // namespace pellbrook
