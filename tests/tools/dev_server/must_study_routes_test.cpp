/*
 * Takes the must-study repository, its API service and its SQLite-backed cache through refresh,
 * answering and syncing against a running dev server. Each test starts from a guest sign-in and a
 * repository built for one subject. A refresh gives a snapshot, applyAttempt turns it into a new
 * snapshot with the answer in it, and sync takes that new snapshot to the server. The tests read
 * the cache's event list directly to see what is still queued, and ask the API service without the
 * repository to see what the server holds.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_input.h"
#include "data/areas/must_study/must_study_repository.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/dev_server_fixture.h"
#include "support/must_study_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

const QString kRsSubject = QStringLiteral("sub-rs");

class MustStudyRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    signInGuest("device-must-study");
    // The order is needed: the key-value service is built on the open database, the cache on that
    // service, and makeRepository uses both the cache and the client.
    db = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user.db")),
                                            SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
    cache = std::make_shared<MustStudyCacheService>(std::make_shared<KeyValueServiceSqlite>(db));
    makeRepository(kRsSubject);
  }
  void TearDown() override {
    // The repository is let go while the database is still open and the client still exists, since
    // it was built on both.
    repository.reset();
    db->close();
    DevServerTest::TearDown();
  }
  // Replaces the repository but keeps the cache, so events queued through an earlier repository
  // for guest-1 can still be found by the new one.
  void makeRepository(const QString& subjectId) {
    repository = std::make_shared<MustStudyRepository>(subjectId, "guest-1", std::make_shared<MustStudyApiService>(*client),
                                                       cache);
  }
  // Gives -1 for a card without an entry, so a missing entry cannot be mistaken for one with a
  // count of 0.
  static qint64 attemptsOf(const MustStudyProgress& progress, const QString& cardId) {
    for (const auto& state : progress.cards) {
      if (state.cardId == cardId) return state.attemptCount;
    }
    return -1;
  }
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<MustStudyCacheService> cache;
  std::shared_ptr<MustStudyRepository> repository;
};

TEST_F(MustStudyRoutesTest, TheDeckComesOnceAndAnswersAreKeptPerAccount) {
  const MustStudySnapshot first = test::waitFor(repository->refresh());
  EXPECT_EQ(first.deck.subjectId, kRsSubject);
  EXPECT_EQ(first.deck.cardCount, 55) << "every choice question of the subject, at most 100";
  ASSERT_EQ(first.cards.size(), 55u);
  EXPECT_TRUE(MustStudyCacheService::isValidSnapshot(first, kRsSubject));
  EXPECT_FALSE(first.cards[0].quiz.options.empty());
  EXPECT_FALSE(first.cards[0].keyPoints.empty());

  // Known content: the cards stay home.
  MustStudyApiService api(*client);
  const auto again = test::waitFor(api.bootstrap(
      kRsSubject, MustStudyKnownDeck{first.deck.id, first.deck.contentVersion, first.deck.manifestHash, 55}));
  EXPECT_FALSE(again.contentChanged);
  EXPECT_TRUE(again.cards.empty());

  const MustStudyCard card = first.cards[0];
  const auto answered = test::waitFor(repository->applyAttempt(first, card, card.quiz.rightAnswer, 800));
  EXPECT_TRUE(answered.isCorrect);
  const auto synced = test::waitFor(repository->sync(answered.snapshot));
  ASSERT_TRUE(synced.has_value());
  EXPECT_TRUE(test::waitFor(cache->loadEvents("guest-1", first.deck.id)).empty());
  EXPECT_EQ(attemptsOf(synced->progress, card.id), 1);
  // With no known deck named and the repository left out, this count has to come from the server
  // and not from the local cache.
  EXPECT_EQ(attemptsOf(test::waitFor(api.bootstrap(kRsSubject, std::nullopt)).progress, card.id), 1)
      << "the server kept the answer";

  // Another account starts from nothing.
  signInGuest("device-other");
  EXPECT_EQ(test::waitFor(api.bootstrap(kRsSubject, std::nullopt)).progress.learnedCount, 0);
}

TEST_F(MustStudyRoutesTest, ARaisedContentVersionMakesQueuedEventsStaleAndBringsNewCards) {
  const MustStudySnapshot first = test::waitFor(repository->refresh());
  // This answer is not synced yet, so its event still waits in the cache, made against the old
  // content, when the server goes down.
  const auto answered = test::waitFor(repository->applyAttempt(first, first.cards[1], "Z", 100));

  // Raised by hand while the server is down.
  devServer.reset();
  // The server must be gone before its file is edited: a running one could write over the change
  // or carry on with the version it had loaded.
  const QString path = dataDir.filePath(QStringLiteral("must_study.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Json state = parseJson(file.readAll().toStdString(), json_limits::kStored);
  file.close();
  state["contentVersion"] = 2;
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::fromStdString(state.dump()));
  file.close();
  startServer();
  // Signs in under the device name SetUp used. The cache is not rebuilt, so the queued answer
  // outlives the restart.
  signInGuest("device-must-study");
  makeRepository(kRsSubject);

  const auto result = test::waitFor(repository->sync(answered.snapshot));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->deck.contentVersion, 2);
  EXPECT_NE(result->cards[0].contentHash, first.cards[0].contentHash);
  EXPECT_TRUE(test::waitFor(cache->loadEvents("guest-1", first.deck.id)).empty()) << "the stale answer is dropped";
  EXPECT_EQ(result->progress.learnedCount, 0);
  EXPECT_TRUE(MustStudyCacheService::isValidSnapshot(*result, kRsSubject));
}

TEST_F(MustStudyRoutesTest, AnUnknownSubjectIsRefusedInTheServersWords) {
  makeRepository(QStringLiteral("no-such-subject"));
  try {
    test::waitFor(repository->refresh());
    // Reached when refresh returns normally; without it the test would pass with no message
    // checked.
    ADD_FAILURE() << "an unknown subject got a deck";
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.message(), "专题不存在");
  }
}

}  // namespace
}  // namespace pellbrook
