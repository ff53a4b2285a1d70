/*
 * Tests the spaced repetition routes through the app's own API service, and in the last test
 * through its study page model. The tests take new cards from a deck, send study logs for them,
 * and then read the due cards and the user's figures back. The test clock decides what is due and
 * which day a log belongs to, so tests move it instead of waiting. Cards, logs and taken keys live
 * on the server, and some tests restart it to see that they are kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/errors/api_error.h"
#include "data/areas/srs/srs_api_service.h"
#include "data/areas/srs/srs_providers.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/dev_server_fixture.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/srs/srs_study_page_model.h"

namespace pellbrook {
namespace {

class SrsRoutesTest : public test::DevServerTest {
 protected:
  // Each helper builds its service afresh from the current base URL, so a call made after
  // startServer() goes to the server now running.
  std::vector<SrsCard> reviewCards(const QString& deck) {
    SrsApiService service(devServer->baseUrl());
    return test::waitFor(service.getReviewCards(deck));
  }
  std::vector<SrsCard> newCards(const QString& deck) {
    SrsApiService service(devServer->baseUrl());
    return test::waitFor(service.getNewCards(deck));
  }
  SrsUserStats stats() {
    SrsApiService service(devServer->baseUrl());
    return test::waitFor(service.getUserStats());
  }
  // With the default empty key a batch counts each time it is sent. A refusal comes out of waitFor
  // as an ApiError, which the bad log test relies on.
  void submit(std::vector<SrsStudyLog> logs, const QString& key = {}) {
    SrsApiService service(devServer->baseUrl());
    test::waitFor(service.submitStudyLogs(std::move(logs), key));
  }

  static QStringList idsOf(const std::vector<SrsCard>& cards) {
    QStringList ids;
    for (const SrsCard& card : cards) ids << card.id;
    return ids;
  }
};

// Without any token: the client sends none, and the gate lets "/v1/srs/" through.
TEST_F(SrsRoutesTest, EveryDeckTheAppOpensHasNewCardsOfItsOwn) {
  const QString decks[] = {QStringLiteral("deck_1"), srsDeckIdOfTitle(QStringLiteral("中国地理")),
                           srsDeckIdOfTitle(QStringLiteral("上海地理")), QStringLiteral("default")};
  for (const QString& deck : decks) {
    SCOPED_TRACE(deck.toStdString());
    EXPECT_TRUE(reviewCards(deck).empty());
    const auto fresh = newCards(deck);
    EXPECT_GE(fresh.size(), 3u);
    for (const SrsCard& card : fresh) EXPECT_EQ(card.deckId, deck);
  }
  // A deck the server does not know gives an empty list, not an error.
  EXPECT_TRUE(newCards(QStringLiteral("deck_unknown")).empty());
  // The fixture collects the server's console lines; none may carry the word for a refused
  // request, since these calls are made without a token.
  for (const QString& line : console) EXPECT_FALSE(line.contains(QStringLiteral("已拒绝"))) << line.toStdString();
}

TEST_F(SrsRoutesTest, RatedCardsComeBackWhenDueAndTheFiguresFollowTheLogs) {
  // Kept for later: newCardCount is compared with this value less the three cards rated, so the
  // test does not depend on how many cards the server starts with.
  const SrsUserStats before = stats();
  EXPECT_EQ(before.totalStudyCount, 0);
  EXPECT_EQ(before.streakDays, 0);
  const QStringList all = idsOf(newCards(QStringLiteral("deck_1")));
  ASSERT_GE(all.size(), 3);
  // 忘记 comes back at once, 困难 after a day, 简单 after a week.
  submit({{all[0], 1, 70}, {all[1], 2, 50}, {all[2], 4, 15}});

  struct Step {
    const char* what;
    qint64 laterDays;
    // The lists grow because no card is rated again between the steps: one that is due stays due.
    // The order of the ids is compared too.
    QStringList due;
  };
  const Step steps[] = {
      {"at once", 0, {all[0]}},
      {"the next day", 1, {all[0], all[1]}},
      {"a week on", 7, {all[0], all[1], all[2]}},
  };
  const QDateTime start = clock->now();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Every offset counts from the same start, not from the step before, so the steps fall on days
    // 0, 1 and 7.
    clock->set(start.addDays(s.laterDays));
    EXPECT_EQ(idsOf(reviewCards(QStringLiteral("deck_1"))), s.due);
    EXPECT_FALSE(idsOf(newCards(QStringLiteral("deck_1"))).contains(all[0]));
  }

  // Back to the moment of study, so that today's figures cover the three logs and only the card
  // rated 1 is pending.
  clock->set(start);
  const SrsUserStats today = stats();
  EXPECT_EQ(today.todayStudyCount, 3);
  // Whole minutes, rounded down: 135 / 60 gives 2.
  EXPECT_EQ(today.todayStudyTime, 2);  // 135 seconds
  EXPECT_EQ(today.totalStudyCount, 3);
  EXPECT_EQ(today.pendingReviewCount, 1);
  EXPECT_EQ(today.newCardCount, before.newCardCount - 3);
  EXPECT_EQ(today.streakDays, 1);

  // A day later with more study: two days in a row; today's figures start over.
  clock->set(start.addDays(1));
  submit({{all[0], 3, 30}});
  const SrsUserStats next = stats();
  EXPECT_EQ(next.streakDays, 2);
  EXPECT_EQ(next.todayStudyCount, 1);
  // The only log of this day has 30 seconds, and 30 / 60 rounds down to 0. The total, which spans
  // all days, goes from 3 to 4.
  EXPECT_EQ(next.todayStudyTime, 0);
  EXPECT_EQ(next.totalStudyCount, 4);

  // The logs are kept in the data folder.
  startServer();
  EXPECT_EQ(stats().totalStudyCount, 4);
}

// A batch sent again under its key (its answer was lost) is answered, not counted again.
TEST_F(SrsRoutesTest, ABatchSentAgainUnderItsKeyCountsOnce) {
  const QStringList all = idsOf(newCards(QStringLiteral("deck_1")));
  ASSERT_GE(all.size(), 2);
  struct Step {
    const char* what;
    QString key;
    // The running total after the step. A batch holds two logs, so it rises by 2 when the batch is
    // counted and stays put when its key was already taken.
    int total;
  };
  const Step steps[] = {
      {"first under k1", QStringLiteral("k1"), 2},
      {"again under k1", QStringLiteral("k1"), 2},
      {"another batch, k2", QStringLiteral("k2"), 4},
      {"without a key: every time", QString(), 6},
      {"without a key, again", QString(), 8},
  };
  for (const Step& step : steps) {
    // The logs are identical in every step, so only the key can make the server treat a batch as
    // one it has seen.
    submit({{all[0], 3, 10}, {all[1], 3, 10}}, step.key);
    EXPECT_EQ(stats().totalStudyCount, step.total) << step.what;
  }
  startServer();
  submit({{all[0], 3, 10}, {all[1], 3, 10}}, QStringLiteral("k2"));
  EXPECT_EQ(stats().totalStudyCount, 8) << "the keys taken outlive a restart of the server";
}

TEST_F(SrsRoutesTest, ABatchWithABadLogIsRefusedWhole) {
  const QString card = idsOf(newCards(QStringLiteral("default"))).front();
  // Ratings just outside 1 to 4, a negative duration, and a good log followed by one for an
  // unknown card.
  const std::vector<SrsStudyLog> bad[] = {
      {{card, 0, 3}},
      {{card, 5, 3}},
      {{card, 3, -1}},
      {{card, 3, 4}, {QStringLiteral("no-such-card"), 3, 4}},
  };
  for (const auto& logs : bad) {
    SCOPED_TRACE(logs.back().rating);
    try {
      submit(logs);
      // Reached only if submit returns without throwing. The failure is not fatal, so the
      // remaining batches are still tried.
      ADD_FAILURE() << "taken";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.statusCode(), 400);
    }
  }
  // The fourth batch begins with a valid log; a total of 0 shows that it was not stored before the
  // second log was refused.
  EXPECT_EQ(stats().totalStudyCount, 0);
}

TEST_F(SrsRoutesTest, ADeckStudiedEndToEnd) {
  QTemporaryDir userDir;
  auto userDb = test::waitFor(SqliteDatabase::open(userDir.filePath(QStringLiteral("user.db")),
                                                   SqliteDatabase::Mode::ReadWriteCreate,
                                                   UserDatabaseBootstrap::prepareSchema));
  const QString base = devServer->baseUrl();
  // The container gets a fixed user, the temporary user database and a service aimed at the test
  // server; the base URL is captured by value for the provider to use later.
  auto container = std::make_shared<state::Container>(std::vector<state::Override>{
      fixedUserDataOwner(QStringLiteral("u1")), state::overrideWithValue(userSqliteProvider, DatabaseHandle(userDb)),
      srsApiServiceProvider.overrideWith([base](state::Ref&) { return std::make_shared<SrsApiService>(base); })});
  AppRouter router(buildRouteTable());
  // The dashboard goes under the study page, so there is a page to return to once the last card is
  // rated.
  router.go(QStringLiteral("/srs/dashboard"));
  const QString deck = srsDeckIdOfTitle(QStringLiteral("上海地理"));
  router.pushPage(QStringLiteral("SrsStudyPage"), {{"deckId", deck}, {"deckTitle", "上海地理"}});
  {
    SrsStudyPageModel page(container, deck, QStringLiteral("上海地理"), &router);
    ASSERT_TRUE(test::waitUntil([&] { return page.hasCards(); }));
    const int count = static_cast<int>(page.cards().size());
    EXPECT_EQ(page.title(), QStringLiteral("上海地理 1/%1").arg(count));
    for (int i = 0; i < count; ++i) {
      // Study time follows the test clock, so it has to move before each rating, or every card
      // would log no time.
      clock->advanceSeconds(61);
      page.flip();
      // Only the first card is rated 1, so it alone is due again at once; the rest are put off by
      // a rating of 4.
      page.rate(i == 0 ? 1 : 4);
    }
    ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QStringLiteral("SrsDashboardPage"); }));
    const SrsUserStats after = stats();
    EXPECT_EQ(after.todayStudyCount, count);
    // Seconds are summed before the division: 3 cards make 183 seconds, or 3 minutes, and 60 cards
    // would make 61 minutes, not 60.
    EXPECT_EQ(after.todayStudyTime, count * 61 / 60);
    EXPECT_EQ(after.pendingReviewCount, 1);
  }
  // The card forgotten is due again at once; the deck has nothing new left.
  router.pushPage(QStringLiteral("SrsStudyPage"), {{"deckId", deck}});
  SrsStudyPageModel again(container, deck, QString(), &router);
  ASSERT_TRUE(test::waitUntil([&] { return again.hasCards(); }));
  EXPECT_EQ(again.cards().size(), 1u);
  // The container is disposed before the database is closed, because one of its providers holds a
  // handle to that database.
  container->dispose();
  userDb->close();
}

}  // namespace
}  // namespace pellbrook
