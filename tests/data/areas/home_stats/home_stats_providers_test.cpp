/*
 * Checks the four figures of the home page, which are questions done, questions in the subject,
 * unread messages and days left, and the filter that leaves out old questions. The figures are
 * asked from a state container whose providers are pointed at a scripted server, a small question
 * bank on disk and a user database of the test's own. Tests set a reply or a stored value first
 * and then await a provider, since a container may keep what it has computed; case loops therefore
 * build a new container for each row. The countdown gets most of the cases, because its cached
 * value must tell a refusal from a missing answer.
 */
#include "data/areas/home_stats/home_stats_providers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/api_service.h"
#include "data/areas/messages/messages_providers.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kHomeStatsPath = QStringLiteral("/v1/answers/stats/home");
const QString kUnreadPath = QStringLiteral("/v1/notifications/unread-count");

// Subject s1 has five questions: two in a chapter, one under a knowledge
// point, and two outdated ones (no chapter, no knowledge point: null or empty).
const char* kHomeStatsBank = R"SQL(
  INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '初级 程序员', 2);
  INSERT INTO Question (id, title, type, subjectid, chapterid, knowledgepointid) VALUES
    ('q1', '一', 0, 's1', 'c1', NULL), ('q2', '二', 0, 's1', 'c1', ''),
    ('q3', '三', 0, 's1', NULL, 'k1'), ('q4', '四', 0, 's1', NULL, NULL), ('q5', '五', 0, 's1', '', ''),
    ('x1', '一', 0, 's2', 'c9', NULL);
)SQL";

// Owns everything that outlives a container: the user database, the subject and the three scripted
// replies. A test can thus replace the container and still keep what was stored.
class HomeStatsTest : public test::ApiTestFixture {
 protected:
  // The order matters: the question bank and the user database must exist before makeContainer(),
  // whose overrides hand the database and the subject to the providers.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    test::writeQuestionBank(folder.runtimeQuestionDb(), QString::fromUtf8(kHomeStatsBank));
    // A user database of this test's own: no preparation shared with other tests.
    userDb = test::waitFor(SqliteDatabase::open(folder.path(QStringLiteral("user.db")),
                                                SqliteDatabase::Mode::ReadWriteCreate,
                                                UserDatabaseBootstrap::prepareSchema));
    // Done at both ends of a test, so that nothing the service keeps is carried from one test into
    // the next.
    DatabaseService::resetForTesting();
    subject = std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
    makeContainer();
    // The handlers return the members as they are when a request arrives, so a test changes a
    // reply by assigning the member, without registering the path again.
    server->on("GET", kHomeStatsPath, [this](const RecordedRequest&) { return doneReply; });
    server->on("GET", kUnreadPath, [this](const RecordedRequest&) { return unreadReply; });
    server->on("POST", InitApiService::initDataPath(), [this](const RecordedRequest&) { return initReply; });
  }
  // The container goes first, since its providers were handed the user database that is closed
  // next.
  void TearDown() override {
    container->dispose();
    userDb->close();
    DatabaseService::resetForTesting();
    ApiTestFixture::TearDown();
  }

  // Starts with providers that have computed nothing. Only the container is replaced: rows in the
  // user database remain, so a test that needs an empty cache has to clear it itself.
  void makeContainer() {
    if (container) container->dispose();
    // The network services are real ones on the test client, so requests and replies pass through
    // the normal code. Only the user, the database and the subject are fixed.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        fixedUserDataOwner(QStringLiteral("u1")),
        statsApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<StatsApiService>(*client); }),
        initApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<InitApiService>(*client); }),
        messageApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::make_shared<MessageApiService>(*client); }),
        state::overrideWithValue(userSqliteProvider, userDb),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; })});
  }

  // These three wait until the provider has a value in the current container. Replies and stored
  // values must be in place before the call.
  OfflineStats offline() { return test::waitFor(state::awaitFuture(*container, offlineStatsProvider)); }
  OnlineStats online() { return test::waitFor(state::awaitFuture(*container, onlineStatsProvider)); }
  HomeStats home() { return test::waitFor(state::awaitFuture(*container, homeStatsProvider)); }

  // Goes through the container like the code under test, so both see the same rows.
  std::shared_ptr<KeyValueServiceSqlite> keyValues() {
    return test::waitFor(state::awaitFuture(*container, keyValueServiceProvider));
  }
  // No value means there is no such row, which differs from a row with an empty text.
  std::optional<QString> stored(const QString& key) {
    const auto row = test::waitFor(keyValues()->getById(key));
    return row ? std::optional<QString>(row->value) : std::nullopt;
  }
  void store(const QString& key, const QString& value) { test::waitFor(keyValues()->insertOrUpdate(key, value)); }

  test::DataFolderFixture folder;
  std::shared_ptr<SqliteDatabase> userDb;
  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<state::Container> container;
  // With the five questions of s1, these defaults give the figures 3, 5, 7 and 45 that the
  // combined test expects.
  ScriptedReply doneReply = ScriptedReply::ok(Json{{"doneCount", 3}});
  ScriptedReply unreadReply = ScriptedReply::ok(Json{{"count", 7}});
  ScriptedReply initReply = ScriptedReply::ok(Json{{"djsDay", 45}});
};

TEST_F(HomeStatsTest, TheServersCountdownIsReadAndCached) {
  struct Case {
    const char* what;
    Json djsDay;  // null: sent as null
    int days;
    // Empty means the cache must keep what it held before.
    std::optional<QString> cached;
  };
  // A number, or a text holding one, is taken when it is whole and not negative. Other values
  // count as 0, and that 0 is cached too, so -3 overwrites the cache with "0". Null also shows 0
  // but writes nothing.
  const std::vector<Case> cases{
      {"an integer", Json(45), 45, QStringLiteral("45")},
      {"a decimal text", Json("45"), 45, QStringLiteral("45")},
      {"a text that is no number", Json("abc"), 0, QStringLiteral("0")},
      {"a negative number", Json(-3), 0, QStringLiteral("0")},
      {"a fraction", Json(12.5), 0, QStringLiteral("0")},
      {"null: nothing is cached", Json(nullptr), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeContainer();
    // No countdown could produce this text, so finding it afterwards proves that nothing was
    // written.
    store(kCountdownCacheKey, QStringLiteral("untouched"));
    initReply = ScriptedReply::ok(Json{{"djsDay", c.djsDay}});
    EXPECT_EQ(offline().countdownDays, c.days);
    EXPECT_EQ(stored(kCountdownCacheKey), c.cached.value_or(QStringLiteral("untouched")));
  }
}

TEST_F(HomeStatsTest, OfflineTheCachedCountdownStandsIn) {
  struct Case {
    const char* cached;
    int days;
  };
  // A gateway error is no answer from the server, which is what lets the cached value step in.
  initReply = ScriptedReply::bytes("<html>gateway down</html>", 502);
  // The cached text goes through the same reading as a reply: an empty one, a word or a negative
  // number shows as 0.
  for (const Case& c : std::vector<Case>{{"37", 37}, {"", 0}, {"x", 0}, {"-5", 0}}) {
    SCOPED_TRACE(c.cached);
    makeContainer();
    store(kCountdownCacheKey, QString::fromUtf8(c.cached));
    EXPECT_EQ(offline().countdownDays, c.days);
  }
}

// A refusal is an answer, so the cached 37 is not used, unlike after a gateway error. The row
// survives for a later start without a connection.
TEST_F(HomeStatsTest, ARefusedCountdownIsZeroAndLeavesTheCacheAlone) {
  store(kCountdownCacheKey, QStringLiteral("37"));
  initReply = ScriptedReply::refuse(QStringLiteral("服务维护中"));
  EXPECT_EQ(offline().countdownDays, 0);
  EXPECT_EQ(stored(kCountdownCacheKey), QStringLiteral("37"));
}

// A reply that cannot be read tells nothing, as no reply at all: the cached
// countdown stands in, and without one the countdown is unknown (never 0).
TEST_F(HomeStatsTest, ACountdownReplyThatCannotBeReadCountsAsNoAnswer) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    std::optional<QString> cached;
    // Empty means the countdown is unknown, which callers must be able to tell from 0 days.
    std::optional<int> days;
  };
  const std::vector<Case> cases{
      {"no server, nothing cached", ScriptedReply::bytes("<html>gateway down</html>", 502), std::nullopt, std::nullopt},
      {"no server, a cached value", ScriptedReply::bytes("<html>gateway down</html>", 502), QStringLiteral("37"), 37},
      {"an HTML page, nothing cached", ScriptedReply::bytes("<html>维护中</html>"), std::nullopt, std::nullopt},
      {"an HTML page, a cached value", ScriptedReply::bytes("<html>维护中</html>"), QStringLiteral("37"), 37},
      {"an envelope that does not open", ScriptedReply::plain(Json{{"encrypted", "AAAAAAAAAAAAAAAAAAAAAAAA"}}),
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeContainer();
    // The database outlives the container, and an earlier row may have stored 37. Without this,
    // the rows with nothing cached would find it.
    test::waitFor(userDb->run([](SqliteConnection& db) { db.execute(QStringLiteral("DELETE FROM key_value")); }));
    if (c.cached) store(kCountdownCacheKey, *c.cached);
    initReply = c.reply;
    EXPECT_EQ(offline().countdownDays, c.days);
    // The combined figures must pass an unknown countdown on as it is, and not fill in 0.
    EXPECT_EQ(home().countdownDays, c.days);
    // An unreadable reply neither writes nor clears the cache.
    EXPECT_EQ(stored(kCountdownCacheKey), c.cached);
  }
}

// "过滤" drops the figures while the countdown's reply is on its way: the
// computation it dropped still caches what the server said.
TEST_F(HomeStatsTest, ACountdownThatArrivesAfterTheFilterDroppedTheFiguresIsCached) {
  store(kCountdownCacheKey, QStringLiteral("untouched"));
  int asked = 0;
  server->on("POST", InitApiService::initDataPath(), [this, &asked](const RecordedRequest&) {
    // Later computations are refused, which leaves the cache alone.
    if (++asked > 1) return ScriptedReply::refuse(QStringLiteral("服务维护中"));
    // What the filter switch does once its flag is stored.
    invalidateHomeStats(*container);
    return ScriptedReply::ok(Json{{"djsDay", 45}});
  });
  // Listening keeps the figures in demand, so that dropping them leads to a new computation and
  // with it the second request this test waits for.
  auto shown = container->listen(offlineStatsProvider, [](const auto&) {});
  // Waits until the second, refused computation has finished, so the 45 checked next can only come
  // from the first reply.
  EXPECT_TRUE(test::waitUntil([&] { return asked > 1 && container->read(offlineStatsProvider).hasData(); }));
  // Polled rather than read once, because the dropped computation may write its value after the
  // newer one is done.
  EXPECT_TRUE(test::waitUntil([&] { return stored(kCountdownCacheKey) == QStringLiteral("45"); }));
}

TEST_F(HomeStatsTest, TheDoneCountCountsOnlyAnIntegerTheServerSaidYesTo) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    int done;
  };
  // Stricter than the countdown: the text "12" counts as 0 here, while "45" is accepted there.
  // Refusals and server errors give 0 too, not an exception.
  const std::vector<Case> cases{
      {"an integer", ScriptedReply::ok(Json{{"doneCount", 12}}), 12},
      {"a text is not an integer", ScriptedReply::ok(Json{{"doneCount", "12"}}), 0},
      {"null", ScriptedReply::ok(Json{{"doneCount", nullptr}}), 0},
      {"a refusal", ScriptedReply::refuse(QStringLiteral("未登录")), 0},
      {"a server error", ScriptedReply::bytes("oops", 500), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeContainer();
    doneReply = c.reply;
    const OnlineStats stats = online();
    EXPECT_EQ(stats.doneCount, c.done);
    // A failed done count must not take the unread count down with it.
    EXPECT_EQ(stats.unreadCount, 7);
  }
}

TEST_F(HomeStatsTest, TheFourFiguresComeTogetherForTheCurrentSubject) {
  // In order: done, total, unread, days left. The total is 5 although the bank holds six
  // questions, since x1 belongs to s2.
  EXPECT_EQ(home(), (HomeStats{3, 5, 7, 45}));
  const auto sent = server->requests(kHomeStatsPath);
  // The combined figures ask for the done count once and not once for each part.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front().query.queryItemValue(QStringLiteral("subjectId")), QStringLiteral("s1"));
}

// The requests are counted after all three reads, so a request from any of them would show.
TEST_F(HomeStatsTest, WithoutASubjectNothingIsAskedAndEverythingIsZero) {
  subject->set(std::nullopt);
  EXPECT_EQ(home(), HomeStats{});
  EXPECT_EQ(online(), OnlineStats{});
  EXPECT_EQ(offline(), OfflineStats{});
  EXPECT_EQ(server->requestCount(kHomeStatsPath), 0);
  EXPECT_EQ(server->requestCount(InitApiService::initDataPath()), 0);
}

TEST_F(HomeStatsTest, TheFilterLeavesOutQuestionsWithoutChapterOrKnowledgePoint) {
  struct Case {
    const char* stored;
    int total;
  };
  // q4 and q5 have neither a chapter nor a knowledge point, one with nulls and the other with
  // empty texts, so the filter leaves 3 of 5. Only "1" and "true" switch it on: "TRUE" differs in
  // case and counts as off, as does an empty text.
  for (const Case& c : std::vector<Case>{{"1", 3}, {"true", 3}, {"0", 5}, {"TRUE", 5}, {"", 5}}) {
    SCOPED_TRACE(c.stored);
    makeContainer();
    store(kFilterOldQuestionsKey, QString::fromUtf8(c.stored));
    // The count follows the flag once the flag is read.
    EXPECT_TRUE(test::waitUntil([&] {
      const auto value = container->read(offlineStatsProvider);
      return value.hasData() && value.value().totalCount == c.total;
    }));
  }
}

TEST_F(HomeStatsTest, TogglingStoresTheFlagAndAsksForEveryFigureAgain) {
  // What a shown home tab listens to.
  std::vector<state::Subscription> shown;
  // Holding the subscriptions until the test ends keeps all three providers in use while the flag
  // changes.
  shown.push_back(container->listen(offlineStatsProvider, [](const auto&) {}));
  shown.push_back(container->listen(onlineStatsProvider, [](const auto&) {}));
  shown.push_back(container->listen(filterOldQuestionsProvider, [](const auto&) {}));
  // Lets the first computation finish before the requests are counted; otherwise a late first
  // request could pass for a repeated one.
  EXPECT_TRUE(test::waitUntil([&] {
    const auto value = container->read(offlineStatsProvider);
    return value.hasData() && value.value().totalCount == 5 && container->read(onlineStatsProvider).hasData();
  }));
  const int doneAsked = server->requestCount(kHomeStatsPath);
  const int unreadAsked = server->requestCount(kUnreadPath);
  const int countdownAsked = server->requestCount(InitApiService::initDataPath());

  auto notifier = container->read(filterOldQuestionsNotifierProvider);
  test::waitFor(notifier->toggle(true));
  EXPECT_EQ(notifier->status(), FilterOldQuestionsNotifier::Status::Idle);
  EXPECT_EQ(stored(kFilterOldQuestionsKey), QStringLiteral("1"));
  // The flag, the filtered total and the online figures may arrive at different moments, so they
  // are awaited together.
  EXPECT_TRUE(test::waitUntil([&] {
    const auto value = container->read(offlineStatsProvider);
    const auto flag = container->read(filterOldQuestionsProvider);
    return flag.hasData() && flag.value() && value.hasData() && value.value().totalCount == 3 &&
           container->read(onlineStatsProvider).hasData();
  }));
  // Asks for more requests than before and not for an exact number, as a toggle may set off more
  // than one computation.
  EXPECT_GT(server->requestCount(kHomeStatsPath), doneAsked);
  EXPECT_GT(server->requestCount(kUnreadPath), unreadAsked);
  EXPECT_GT(server->requestCount(InitApiService::initDataPath()), countdownAsked);

  test::waitFor(notifier->toggle(false));
  // Switching off writes "0" and does not remove the row.
  EXPECT_EQ(stored(kFilterOldQuestionsKey), QStringLiteral("0"));
}

// A failed write must end in the notifier's status and error, where the page can show it, and not
// in an exception from toggle().
TEST_F(HomeStatsTest, AToggleThatCannotStoreTheFlagFails) {
  // Built by hand, since makeContainer() has no way to make the key-value service fail. Keeping it
  // in the same member lets TearDown dispose of it.
  container->dispose();
  container = std::make_shared<state::Container>(std::vector<state::Override>{
      keyValueServiceProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::shared_ptr<KeyValueServiceSqlite>> {
        // The lambda contains no co_await or co_return, so it is a plain function and throws at
        // the call itself, before a task exists.
        throw std::runtime_error("user database unavailable");
      }),
      currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; })});
  auto notifier = container->read(filterOldQuestionsNotifierProvider);
  test::waitFor(notifier->toggle(true));
  EXPECT_EQ(notifier->status(), FilterOldQuestionsNotifier::Status::Failed);
  EXPECT_TRUE(notifier->error());
  // The flag itself reads as off.
  EXPECT_FALSE(test::waitFor(state::awaitFuture(*container, filterOldQuestionsProvider)));
}

// The count is passed on without a cap, so 250 stays 250. A refusal and a server error both give
// 0, and the provider still delivers a value.
TEST_F(HomeStatsTest, TheUnreadCountIsZeroOnARefusalOrAFailure) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    int count;
  };
  const std::vector<Case> cases{
      {"a count", ScriptedReply::ok(Json{{"count", 250}}), 250},
      {"a refusal", ScriptedReply::refuse(QStringLiteral("未登录")), 0},
      {"a server error", ScriptedReply::bytes("oops", 500), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeContainer();
    unreadReply = c.reply;
    EXPECT_EQ(test::waitFor(state::awaitFuture(*container, unreadMessageCountProvider)), c.count);
  }
}

// Calls the reading functions directly, without a server or a database. Spaces around a number are
// ignored, so " 8 " gives 8, and a list gives 0 even when it holds a number.
TEST(HomeStatsReading, CountdownValuesAndFlags) {
  EXPECT_EQ(countdownDaysOf(Json(7)), 7);
  EXPECT_EQ(countdownDaysOf(Json(" 8 ")), 8);
  EXPECT_EQ(countdownDaysOf(Json::array({1})), 0);
  EXPECT_EQ(countdownDaysOfText(QStringLiteral("-5")), 0);
  EXPECT_TRUE(filterFlagOn(QStringLiteral("1")));
  EXPECT_TRUE(filterFlagOn(QStringLiteral("true")));
  EXPECT_FALSE(filterFlagOn(QStringLiteral("yes")));
  // A flag that was never stored reads as off.
  EXPECT_FALSE(filterFlagOn(QString()));
}

}  // namespace
}  // namespace pellbrook
