/*
 * Runs the review functions against a real SQLite file in a temporary directory, with a fake clock
 * and a settable user. Ratings write cards to the database, and the due list and overview read
 * them back by owner, subject and day. The fixture's container ties these together, so a test
 * moves time with nextDay() and switches users through the owner notifier. The closing tests need
 * none of this and check only the wording shown for a schedule or an overview.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/async/clock.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/models/question_bank_models.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/session/user_data_owner_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "support/wait.h"

namespace pellbrook {
namespace spaced_review_test {

const QString kSubject = QStringLiteral("sub-1");

class SpacedReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock goes in first, so that whatever is set up below already sees 2026-03-01 as today.
    AppClock::setForTesting(clock);
    db = SqliteDatabase::openBlocking(dir.filePath(QStringLiteral("user_data.db")),
                                      SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema);
    owner = std::make_shared<UserDataOwnerNotifier>(std::nullopt);
    // The overrides put this test's database, owner and subject in place of the app's. The owner
    // is kept in a member so that a test can change the user while the container lives.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(userSqliteProvider, DatabaseHandle(db)),
        userDataOwnerProvider.overrideWith([this](state::Ref&) { return owner; }),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{kSubject, QStringLiteral("科目"), 1});
        })});
  }
  void TearDown() override {
    // Disposed before the database closes, so that no provider outlives the connection it reads
    // from.
    container->dispose();
    db->close();
    AppClock::setForTesting(nullptr);
  }

  ReviewOverview overview() { return test::waitFor(state::awaitFuture(*container, reviewOverviewProvider)); }
  QStringList due() { return test::waitFor(dueReviewQuestions(*container, kSubject)); }
  void wrong(const QString& id) { test::waitFor(rateWrongAnswer(*container, kSubject, id)); }
  void nextDay() {
    // The refresh has to follow the advance: the overview is then worked out from the new day
    // instead of the one it was last read on.
    clock->advanceSeconds(24 * 3600);
    refreshReviewOverview(*container);
  }

  QTemporaryDir dir;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<UserDataOwnerNotifier> owner;
  std::shared_ptr<state::Container> container;
};

TEST_F(SpacedReviewTest, AWrongAnswerComesBackTheNextDay) {
  wrong(QStringLiteral("q1"));
  wrong(QStringLiteral("q2"));
  // A first wrong answer gives an interval of one day, so nothing is due yet and both cards are
  // counted under tomorrow.
  EXPECT_EQ(overview(), (ReviewOverview{0, NextReview{QStringLiteral("2026-03-02"), 2}}));
  EXPECT_EQ(reviewOverviewText(overview(), reviewToday()), QStringLiteral("下次复习：明天 2 题"));
  nextDay();
  EXPECT_EQ(overview().dueCount, 2);
  EXPECT_EQ(reviewOverviewText(overview(), reviewToday()), QStringLiteral("今日复习 2 题"));
  EXPECT_EQ(due(), (QStringList{"q1", "q2"}));
  // Right and quick with no history: Good, two days later for a card first rated Again.
  EXPECT_EQ(test::waitFor(rateReviewAnswer(*container, kSubject, QStringLiteral("q1"), true, 4000, true)).rating,
            ReviewRating::Good);
  refreshReviewOverview(*container);
  EXPECT_EQ(due(), QStringList{"q2"});
}

TEST_F(SpacedReviewTest, MostOverdueComesFirst) {
  // Due on 2026-03-02, so two days overdue by the time the list is read. The other card falls due
  // on that very day, 2026-03-04. Sorted by id, "fresh" would come first, so the order shown must
  // come from the due day.
  wrong(QStringLiteral("late"));
  nextDay();
  nextDay();
  wrong(QStringLiteral("fresh"));
  nextDay();
  EXPECT_EQ(due(), (QStringList{"late", "fresh"}));
}

TEST_F(SpacedReviewTest, TheWrongBookAddsCardsDueTodayAndKeepsExistingOnes) {
  wrong(QStringLiteral("q1"));
  // The result counts the cards added, not the ids passed in: q1 already has one, which leaves 2
  // of 3.
  EXPECT_EQ(test::waitFor(addWrongQuestions(*container, kSubject, {"q1", "q2", "q3"})), 2);
  // q1 keeps its schedule (due tomorrow); the book's others are due now.
  EXPECT_EQ(due(), (QStringList{"q2", "q3"}));
}

TEST_F(SpacedReviewTest, TheMedianOfTheCardsOwnTimesRatesHardAndEasy) {
  // Three equal times make the median 10000. The right answer of 25000 ms below is over twice
  // that, hence Hard.
  for (int i = 0; i < 3; ++i) test::waitFor(rateWrongAnswer(*container, kSubject, QStringLiteral("q"), 10000));
  EXPECT_EQ(test::waitFor(rateReviewAnswer(*container, kSubject, QStringLiteral("q"), true, 25000, true)).rating,
            ReviewRating::Hard);
  // Times now 10000 ×3 and 25000: median 10000.
  EXPECT_EQ(test::waitFor(rateReviewAnswer(*container, kSubject, QStringLiteral("q"), true, 3000, true)).rating,
            ReviewRating::Easy);
  // The median is still 10000 and the time is the same 3000 ms, but the last argument is now
  // false, and without it a quick answer stays at Good.
  EXPECT_EQ(test::waitFor(rateReviewAnswer(*container, kSubject, QStringLiteral("q"), true, 3000, false)).rating,
            ReviewRating::Good);
}

TEST_F(SpacedReviewTest, GuestAndAccountsNeverMix) {
  wrong(QStringLiteral("guest-q"));
  owner->setUserId(QStringLiteral("u1"));
  wrong(QStringLiteral("u1-q"));
  owner->setUserId(QStringLiteral("u2"));
  // A user without cards gets the empty overview, with neither a due count nor a next day,
  // although two other owners have cards by now.
  EXPECT_EQ(overview(), ReviewOverview{});
  nextDay();
  EXPECT_EQ(due(), QStringList{});
  owner->setUserId(QStringLiteral("u1"));
  EXPECT_EQ(due(), QStringList{"u1-q"});
  // No refresh comes between the change of owner and this read, so the overview has to follow the
  // owner by itself.
  EXPECT_EQ(overview().dueCount, 1);
  owner->setUserId(std::nullopt);
  EXPECT_EQ(due(), QStringList{"guest-q"});
  EXPECT_EQ(overview().dueCount, 1);
}

TEST_F(SpacedReviewTest, AMasteredCardLeavesTheDueList) {
  // Both rows have been due since 2026-02-01 and differ, apart from their id, only in stability:
  // 95 counts as mastered and drops out, 80 stays.
  test::waitFor(db->run([](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO review_card VALUES ('', 'm', ?, 95, 3, '2026-01-01', '2026-02-01', 5, 0, '', 0)"),
              {kSubject});
    c.execute(QStringLiteral("INSERT INTO review_card VALUES ('', 'n', ?, 80, 3, '2026-01-01', '2026-02-01', 5, 0, '', 0)"),
              {kSubject});
  }));
  EXPECT_EQ(due(), QStringList{"n"});
}

TEST(ReviewScheduleText, SaysWhenTheCardComesBack) {
  const QString today = QStringLiteral("2026-03-01");
  struct Case {
    ReviewSchedule schedule;
    const char* text;
  };
  // An overdue card reads the same as one due today, and so does a card without a memory.
  // Otherwise the days are counted from today: 03-04 is 3 days after 03-01. Being mastered goes
  // before the date, so the last row shows no day count.
  const Case cases[] = {
      {{ReviewMemory{2, 5}, QStringLiteral("2026-02-27"), QStringLiteral("2026-02-28")}, "今天"},
      {{ReviewMemory{2, 5}, QStringLiteral("2026-02-27"), QStringLiteral("2026-03-01")}, "今天"},
      {{std::nullopt, QString(), QStringLiteral("2026-03-01")}, "今天"},
      {{ReviewMemory{2, 5}, QStringLiteral("2026-02-28"), QStringLiteral("2026-03-02")}, "明天复习"},
      {{ReviewMemory{5, 5}, QStringLiteral("2026-02-28"), QStringLiteral("2026-03-04")}, "3 天后复习"},
      {{ReviewMemory{91, 5}, QStringLiteral("2026-02-28"), QStringLiteral("2026-05-30")}, "已掌握"},
  };
  for (const Case& c : cases) EXPECT_EQ(reviewScheduleText(c.schedule, today), QString::fromUtf8(c.text));
}

TEST(ReviewOverviewText, SaysWhenTheNextCardsAreDue) {
  const QString today = QStringLiteral("2026-03-01");
  EXPECT_EQ(reviewOverviewText({}, today), QStringLiteral("暂无待复习的错题"));
  EXPECT_EQ(reviewOverviewText({3, std::nullopt}, today), QStringLiteral("今日复习 3 题"));
  // Two days ahead has a word of its own, while 03-11 is written as a count of 10 days.
  EXPECT_EQ(reviewOverviewText({0, NextReview{QStringLiteral("2026-03-03"), 1}}, today), QStringLiteral("下次复习：后天 1 题"));
  EXPECT_EQ(reviewOverviewText({0, NextReview{QStringLiteral("2026-03-11"), 4}}, today),
            QStringLiteral("下次复习：10 天后 4 题"));
}

}  // namespace spaced_review_test
}  // namespace pellbrook
