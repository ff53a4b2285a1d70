/*
 * Runs the must-study controller for one subject against a scripted HTTP server, a real SQLite
 * user database and retry timers fired by hand. A test usually fills the cache, sets the server's
 * flags, starts the app and waits until the controller has settled. It then compares three things:
 * the state shown to the learner, the events still queued in the database and the requests the
 * server recorded. The cache must be filled before the start, since the controller looks there for
 * a deck while it loads. The first test stands apart and checks only the wording of error
 * messages.
 */
#include "data/areas/must_study/must_study_controller.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "support/api_service.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_guest_upgrade.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/session/current_user_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/manual_ticker.h"
#include "support/must_study_decks.h"
#include "support/must_study_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::mustStudyAnswer;
using test::mustStudyDeck;
using test::RecordedRequest;
using test::ScriptedReply;

const QString kBatch = QStringLiteral("/v1/must-study/events/batch");
const QString kBootstrap = QStringLiteral("/v1/must-study/bootstrap");
const QString kSubject = QStringLiteral("sub-1");

TEST(MustStudyErrorMessageTest, TransportFailuresReadAsNoConnectionAndServerWordsStay) {
  // Only there to build the ApiError below; nothing is sent.
  const ApiError::Request request{QStringLiteral("POST"), kBootstrap};
  struct Case {
    const char* what;
    std::exception_ptr error;
    QString shown;
  };
  const QString offline = QStringLiteral("暂时无法连接服务器");
  // Plain exceptions are sorted by their text, in upper or lower case, so "Request TIMEOUT" counts
  // as a lost connection. A ServiceError keeps the server's words unless they are empty, when it
  // too reads as offline. In the last case the "Exception:" prefix and the blanks around the
  // message are cut away.
  const Case cases[] = {
      {"time-out", std::make_exception_ptr(TimeoutError(QStringLiteral("30 s"))), offline},
      {"socket", std::make_exception_ptr(SocketError(QStringLiteral("reset"))), offline},
      {"HTTP", std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, request)), offline},
      {"connection refused text", std::make_exception_ptr(std::runtime_error("Connection refused (os error 111)")),
       offline},
      {"host lookup text", std::make_exception_ptr(std::runtime_error("Failed host lookup: api")), offline},
      {"timeout text", std::make_exception_ptr(std::runtime_error("Request TIMEOUT")), offline},
      {"empty", std::make_exception_ptr(ServiceError(QString())), offline},
      {"server words", std::make_exception_ptr(ServiceError(QStringLiteral("专题不存在"))), "专题不存在"},
      {"incomplete reply", std::make_exception_ptr(ServiceError(MustStudyApiService::kSyncIncomplete)),
       MustStudyApiService::kSyncIncomplete},
      {"other", std::make_exception_ptr(std::runtime_error("Exception:   坏了 ")), "坏了"},
  };
  for (const Case& c : cases) EXPECT_EQ(mustStudyErrorMessage(c.error), c.shown) << c.what;
  EXPECT_EQ(mustStudySetAsideText(0), "");
  EXPECT_EQ(mustStudySetAsideText(2), "2 条学习记录未能保存到服务器，相关题目按服务器的记录显示");
  // The reason is trimmed before it goes into the sentence, and without a reason the sentence
  // closes up with no colon, as in the line above.
  EXPECT_EQ(mustStudySetAsideText(1, QStringLiteral(" 答案格式错误 ")),
            "1 条学习记录未能保存到服务器：答案格式错误，相关题目按服务器的记录显示");
}

// The reply handlers read the fixture's flags at the moment a request arrives, so a test can
// change offline, refusalWords or the delays while the app runs and the next request follows the
// new value.
class MustStudyControllerTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    // A guest has no tokens, and most of these tests run as a guest.
    server->setRequireAuth(false);
    userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                                SqliteDatabase::Mode::ReadWriteCreate,
                                                UserDatabaseBootstrap::prepareSchema));
    // The cache works on the same database the app is given, so the tests can seed it before a
    // start and read it after a stop.
    cache = std::make_shared<MustStudyCacheService>(std::make_shared<KeyValueServiceSqlite>(userDb));
    deviceId = test::waitFor(SecureStorageService::getDeviceId());
    // Nobody is signed in until the phone signs in or is bound.
    server->on("GET", "/v1/auth/user", [this](const RecordedRequest&) {
      return member ? ScriptedReply::ok(userJson) : ScriptedReply::refuse(QStringLiteral("未登录"));
    });
    // Login and phone binding share this reply. It sets member first, so a user request that
    // follows finds u1 instead of the refusal. It ignores the offline flag, which lets a test sign
    // in while the must-study endpoints fail.
    const auto signedIn = [this](const RecordedRequest&) {
      member = true;
      const auto tokens = server->issueTokens(std::nullopt, QStringLiteral("u1"), QStringLiteral("s1"));
      return ScriptedReply::ok(Json{{"access_token", toStd(tokens.accessToken)},
                                    {"refresh_token", toStd(tokens.refreshToken)},
                                    {"sid", "s1"},
                                    {"ver", 2}});
    };
    server->on("POST", "/v1/auth/login/phone", signedIn);
    server->on("POST", "/v1/auth/bind-phone", signedIn);
    server->on("POST", kBootstrap, [this](const RecordedRequest&) {
      // Offline here means a 503 reply, not a broken connection, so the request is still recorded
      // and can be counted.
      if (offline) return ScriptedReply::plain(Json{{"error", "unavailable"}}, 503);
      return ScriptedReply::plain(bootstrapReply).delayed(bootstrapDelayMs);
    });
    server->on("POST", kBatch, [this](const RecordedRequest& r) {
      if (offline) return ScriptedReply::plain(Json{{"error", "unavailable"}}, 503);
      Json items = Json::array();
      // The reply carries one item for each event sent, matched by clientEventId. With
      // refusalWords set, the whole batch is refused, yet the HTTP request itself succeeds.
      for (const Json& e : r.body["events"]) {
        items.push_back(refusalWords.isEmpty()
                            ? test::mustStudyItem(toQString(e["attempt"]["clientEventId"]), true)
                            : test::mustStudyItem(toQString(e["attempt"]["clientEventId"]), false, refusalWords));
      }
      return ScriptedReply::plain(Json{{"items", items}}).delayed(batchDelayMs);
    });
  }
  void TearDown() override {
    stopApp();
    // Work a released controller still has in flight ends before its database and client go.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    userDb->close();
    ApiTestFixture::TearDown();
  }

  // A run of the app over the same user database, with the subject's controller listened to.
  void startApp() {
    // Ends an earlier run first, so calling startApp twice is a restart over the same database and
    // server.
    stopApp();
    // The providers keep this bare pointer, so the fixture's client has to outlive the container.
    // TearDown stops the app before the base class cleans up.
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(userSqliteProvider, DatabaseHandle(userDb)),
        mustStudyApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MustStudyApiService>(*c); }),
        authApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AuthApiService>(*c); }),
        mustStudyRetryTickerProvider.overrideWith([this](state::Ref&) -> std::function<std::shared_ptr<Ticker>()> {
          return [this] {
            // Each timer the controller asks for is kept here. The list is not emptied by a
            // restart, so its size counts the timers of all runs in one test.
            tickers.push_back(std::make_shared<test::ManualTicker>());
            return tickers.back();
          };
        }),
        currentUserWithoutAnalytics(), mustStudyGuestUpgradeOverride()});
    // The subscription is held in a member for the whole run, so the provider has a listener until
    // stopApp drops it.
    listening = container->listen(mustStudyControllerProvider(kSubject), [](const auto&) {});
  }
  // Does nothing when no app is running, so startApp and TearDown can both call it
  // unconditionally. The listener goes before the container it listens to.
  void stopApp() {
    listening = {};
    if (container) container->dispose();
    container.reset();
  }
  // Reads the provider afresh on each call, because a change of user replaces the controller. A
  // pointer kept from before a sign-in could belong to the old user.
  std::shared_ptr<MustStudyController> controller() { return container->read(mustStudyControllerProvider(kSubject)); }
  // Refers into the controller's live state, so copy out whatever has to outlast the next change,
  // as the tests do with a card they are about to answer.
  const MustStudyViewState& shown() { return controller()->state(); }
  // A non-empty user key is part of the condition, because before the key is known the other flags
  // alone would not show that loading had finished.
  bool settled() {
    return !shown().isLoading && !shown().isRefreshing && !controller()->refreshRunning() &&
           !controller()->userKey().isEmpty();
  }
  // The newest retry timer, as the offline state started it.
  test::ManualTicker& retry() { return *tickers.back(); }
  // Reads the queue from the database, not from the controller, so it also works after stopApp and
  // for a user who is not the current one.
  QStringList queued(const QString& userKey) {
    QStringList ids;
    for (const auto& e : test::waitFor(cache->loadEvents(userKey, "deck-1"))) ids << e.id();
    return ids;
  }
  // Stores a deck of three cards and a queue under the device id, the key a guest works with. An
  // empty list leaves a cached deck with nothing to upload.
  void storeGuestDeckWithQueue(const QStringList& ids) {
    test::waitFor(cache->saveSnapshot(deviceId, kSubject, mustStudyDeck(3)));
    std::vector<MustStudyOfflineEvent> events;
    for (const QString& id : ids) events.push_back(mustStudyAnswer(id));
    test::waitFor(cache->saveEvents(deviceId, "deck-1", events));
  }

  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<MustStudyCacheService> cache;
  QString deviceId;
  bool offline = false;
  bool member = false;
  int bootstrapDelayMs = 0;
  int batchDelayMs = 0;
  QString refusalWords;  // every event refused with these words; none when empty
  Json bootstrapReply = test::mustStudyBootstrapReply(mustStudyDeck(3), true);
  Json userJson = {{"id", "u1"}, {"nickname", "小青"}, {"mobile", "13800000000"}};
  std::vector<std::shared_ptr<test::ManualTicker>> tickers;
  std::shared_ptr<state::Container> container;
  state::Subscription listening;
};

TEST_F(MustStudyControllerTest, AFirstStartOfflineStopsLoadingSaysSoAndRetriesUntilTheServerAnswers) {
  offline = true;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().isOffline; }));
  EXPECT_FALSE(shown().snapshot.has_value());
  EXPECT_EQ(shown().error, "暂时无法连接服务器");
  EXPECT_EQ(controller()->userKey(), deviceId) << "a guest works under the device id";
  ASSERT_EQ(tickers.size(), 1u);
  EXPECT_TRUE(controller()->retrying());

  retry().fire();
  // The controller still looks settled just after the timer fires, so the test first waits for the
  // second request and only then for the end of that refresh.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBootstrap) == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
  EXPECT_TRUE(shown().isOffline);
  EXPECT_EQ(tickers.size(), 1u) << "one timer while offline";

  // The server is back, but nothing changes until the timer fires once more. That one good reply
  // brings the deck, clears the error and ends the retries.
  offline = false;
  retry().fire();
  ASSERT_TRUE(test::waitUntil([&] { return !shown().isOffline; }));
  ASSERT_TRUE(shown().snapshot.has_value());
  EXPECT_EQ(shown().snapshot->cards.size(), 3u);
  EXPECT_EQ(shown().error, std::nullopt);
  EXPECT_FALSE(controller()->retrying());
}

TEST_F(MustStudyControllerTest, ACachedDeckShowsAtOnceWorksOfflineAndTheFirstGoodRetryUploads) {
  storeGuestDeckWithQueue({});
  offline = true;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().isOffline; }));
  ASSERT_TRUE(shown().snapshot.has_value());
  // A copy, since submitting the answer changes the snapshot it comes from.
  const MustStudyCard card = shown().snapshot->cards[0];

  // The result says whether the answer was right: A is right for the first card, B is wrong for
  // the second. Both are queued all the same.
  EXPECT_TRUE(test::waitFor(controller()->submitAnswer(card, "A", 900)));
  EXPECT_FALSE(test::waitFor(controller()->submitAnswer(shown().snapshot->cards[1], "B", 900)));
  ASSERT_TRUE(test::waitUntil([&] { return queued(deviceId).size() == 2; }));
  // A wrong answer counts as learned too, so one right and one wrong make 2.
  EXPECT_EQ(shown().snapshot->progress.learnedCount, 2);
  EXPECT_TRUE(shown().isOffline);

  offline = false;
  retry().fire();
  ASSERT_TRUE(test::waitUntil([&] { return !shown().isOffline; }));
  EXPECT_TRUE(queued(deviceId).isEmpty());
  ASSERT_GE(server->requestCount(kBatch), 1);
  // Both answers have to be in the last batch. The number of batches before it is left open.
  EXPECT_EQ(server->requests(kBatch).back().body["events"].size(), 2u);
  EXPECT_FALSE(controller()->retrying());
}

TEST_F(MustStudyControllerTest, ARefreshAskedForWhileOneRunsIsDropped) {
  // Keeps the first bootstrap out for 300 ms, long enough for both refresh calls to find it
  // running.
  bootstrapDelayMs = 300;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBootstrap) == 1; }));
  test::waitFor(controller()->refresh());
  // The argument makes no difference here: this call is dropped as well, and the count stays at 1.
  // Only the refresh made after settling brings it to 2.
  test::waitFor(controller()->refresh(true));
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().snapshot.has_value(); }));
  EXPECT_EQ(server->requestCount(kBootstrap), 1);
  test::waitFor(controller()->refresh());
  EXPECT_EQ(server->requestCount(kBootstrap), 2);
}

TEST_F(MustStudyControllerTest, NoAnswerIsTakenBeforeADeckIsShownAndServerWordsAreShown) {
  // An HTTP reply that arrives but reports no success also puts the controller offline, this time
  // with the server's own message as the error.
  bootstrapReply = Json{{"success", false}, {"message", "专题不存在"}};
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().isOffline; }));
  EXPECT_EQ(shown().error, "专题不存在");
  // A is the right answer to this card, so false means here that the answer was not taken. The
  // empty queue confirms it.
  EXPECT_FALSE(test::waitFor(controller()->submitAnswer(mustStudyDeck(3).cards[0], "A", 10)));
  EXPECT_TRUE(queued(deviceId).isEmpty());
  EXPECT_FALSE(shown().snapshot.has_value());
}

TEST_F(MustStudyControllerTest, ASignInSwitchesTheKeyAndMovesNothing) {
  storeGuestDeckWithQueue({"g1"});
  // Keeps the server from filling in a deck or taking the queue, so what is checked after the
  // sign-in comes from local storage alone.
  offline = true;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && controller()->userKey() == deviceId; }));
  test::waitFor(container->read(currentUserProvider)->login("13800000000", "secret1"));
  ASSERT_TRUE(test::waitUntil([&] { return settled() && controller()->userKey() == "u1"; }));
  EXPECT_FALSE(shown().snapshot.has_value()) << "the guest's deck is not the member's";
  EXPECT_EQ(queued(deviceId), QStringList{"g1"});
  EXPECT_TRUE(queued("u1").isEmpty());
}

TEST_F(MustStudyControllerTest, BindingThePhoneTakesTheGuestsDeckAndQueueToTheAccount) {
  storeGuestDeckWithQueue({"g1"});
  offline = true;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && controller()->userKey() == deviceId; }));
  // Set up like the sign-in test above; only this call differs. Binding moves the guest's stored
  // deck and queue from the device id to u1, where login leaves them behind.
  test::waitFor(container->read(currentUserProvider)->bindPhone("13800000000", "secret1"));
  ASSERT_TRUE(test::waitUntil([&] { return settled() && controller()->userKey() == "u1"; }));
  ASSERT_TRUE(shown().snapshot.has_value()) << "the new controller finds the moved deck";
  EXPECT_EQ(queued("u1"), QStringList{"g1"});
  EXPECT_TRUE(queued(deviceId).isEmpty());
}

TEST_F(MustStudyControllerTest, ARestartUploadsTheBacklogLeftQueued) {
  storeGuestDeckWithQueue({"g1", "g2", "g3"});
  offline = true;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().isOffline; }));
  stopApp();
  EXPECT_EQ(queued(deviceId).size(), 3);

  offline = false;
  // Forgets the first run's requests, so only what the restarted app uploads is counted.
  server->clearRequests();
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && !shown().isOffline && queued(deviceId).isEmpty(); }));
  // A set, because this test asks that each event arrives, in however many batches and in whatever
  // order.
  QSet<QString> sent;
  for (const auto& r : server->requests(kBatch)) {
    for (const Json& e : r.body["events"]) sent.insert(toQString(e["attempt"]["clientEventId"]));
  }
  EXPECT_EQ(sent, (QSet<QString>{"g1", "g2", "g3"}));
}

// An answer the server refuses three times is set aside: the learner is told
// what and why while online, and the card shows what the server kept.
TEST_F(MustStudyControllerTest, ARefusedAnswerIsToldWithItsReasonAndTheCardFollowsTheServer) {
  storeGuestDeckWithQueue({});
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && !shown().isOffline; }));
  // Set only after the first load, so the deck is already there and online when the refusals
  // begin.
  refusalWords = QStringLiteral("答案格式错误");
  const MustStudyCard card = shown().snapshot->cards[0];
  EXPECT_TRUE(test::waitFor(controller()->submitAnswer(card, "A", 900)));
  EXPECT_EQ(shown().snapshot->progress.cards[0].status, MustStudyStatus::correct) << "shown at once";
  // The answer's own upload and these two refreshes add up to the three refusals. Each round waits
  // for the controller to settle first, because a refresh asked for while one runs would be
  // dropped and the count would fall short.
  for (int refresh = 0; refresh < 2; ++refresh) {
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
    test::waitFor(controller()->refresh());
  }
  ASSERT_TRUE(test::waitUntil([&] { return settled() && shown().setAsideCount == 1; }));
  EXPECT_FALSE(shown().isOffline);
  EXPECT_EQ(shown().setAsideReason, "答案格式错误");
  EXPECT_EQ(mustStudySetAsideText(shown().setAsideCount, shown().setAsideReason),
            "1 条学习记录未能保存到服务器：答案格式错误，相关题目按服务器的记录显示");
  EXPECT_TRUE(queued(deviceId).isEmpty());
  EXPECT_EQ(shown().snapshot->progress.cards[0].status, MustStudyStatus::unlearned) << "as the server has it";
}

// The app made anew (a new controller) while the queue's upload is out: the
// new one does not send the same events beside it.
TEST_F(MustStudyControllerTest, AControllerMadeAnewDuringAnUploadSendsNothingTwice) {
  storeGuestDeckWithQueue({"g1", "g2", "g3"});
  // Holds the batch reply back for 600 ms, so the second startApp replaces the controller while
  // the upload is still unanswered.
  batchDelayMs = 600;
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kBatch) == 1; }));
  startApp();
  ASSERT_TRUE(test::waitUntil([&] { return settled() && queued(deviceId).isEmpty(); }));
  // Waits longer than the batch delay, so a late second upload would be recorded before the
  // requests are counted.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(700));
  // A list rather than a set, so an event sent twice would show. It is sorted because the order of
  // sending is not under test.
  QStringList sent;
  for (const auto& r : server->requests(kBatch)) {
    for (const Json& e : r.body["events"]) sent << toQString(e["attempt"]["clientEventId"]);
  }
  sent.sort();
  EXPECT_EQ(sent, (QStringList{"g1", "g2", "g3"})) << "each queued event went out once";
}

}  // namespace
}  // namespace pellbrook
