/*
 * Checks the scheduler's arithmetic against fixed numbers, then the bookkeeping built on it. A
 * rating gives a memory of stability and difficulty, the stability gives an interval in days, and
 * reviewed() joins these with calendar days, a review count and a lapse count. The tables feed the
 * scheduler directly, while the last test carries one card through a chain of reviews, each
 * starting from the schedule before it.
 */
#include <gtest/gtest.h>

#include "data/areas/spaced_review/review_scheduler.h"

namespace pellbrook {
namespace review_scheduler_test {

// Reference values worked by hand from the published FSRS-6 formulas with the
// default weights and a desired retention of 0.9.
constexpr double kTolerance = 1e-9;

struct FirstCase {
  ReviewRating rating;
  double stability;
  double difficulty;
  int interval;
};

TEST(ReviewScheduler, FirstRatingOfANewCard) {
  const ReviewScheduler scheduler;
  const FirstCase cases[] = {
      {ReviewRating::Again, 0.212, 6.4133, 1},
      {ReviewRating::Hard, 1.2931, 5.112170705601055, 1},
      {ReviewRating::Good, 2.3065, 2.118103970459015, 2},
      {ReviewRating::Easy, 8.2956, 1.0, 8},  // the formula gives below 1: clamped
  };
  for (const FirstCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rating));
    const ReviewMemory m = scheduler.initialMemory(c.rating);
    EXPECT_NEAR(m.stability, c.stability, kTolerance);
    EXPECT_NEAR(m.difficulty, c.difficulty, kTolerance);
    // At a retention of 0.9 the interval is the stability rounded to whole days, but at least one:
    // 2.3065 gives 2 and 0.212 gives 1.
    EXPECT_EQ(scheduler.intervalDays(m.stability), c.interval);
  }
}

struct ReviewCase {
  const char* what;
  ReviewMemory before;
  int elapsedDays;
  ReviewRating rating;
  double stability;
  double difficulty;
  int interval;
};

TEST(ReviewScheduler, LaterReviews) {
  const ReviewScheduler scheduler;
  const ReviewMemory good{2.3065, 2.118103970459015};  // a first Good, seen again when due
  // The three rows from this memory differ only in elapsed days. Waiting longer before a right
  // answer raises stability more (18.4, 32.0, 53.6), while the new difficulty is the same in all
  // three.
  const ReviewMemory settled{10, 5};
  const ReviewMemory firstAgain{0.212, 6.4133};
  const ReviewCase cases[] = {
      {"due, again", good, 2, ReviewRating::Again, 0.6075801062519337, 7.394502741279718, 1},
      {"due, hard", good, 2, ReviewRating::Hard, 7.513320366762571, 4.752858488532556, 8},
      {"due, good", good, 2, ReviewRating::Good, 10.964332335820703, 2.1112142357853942, 11},
      {"due, easy", good, 2, ReviewRating::Easy, 18.521754181758595, 1.0, 19},
      {"a lapse after 20 days", {20, 5}, 20, ReviewRating::Again, 1.94358119035745, 8.341762369296838, 2},
      {"early: 3 of 10 days", settled, 3, ReviewRating::Good, 18.377203342862977, 4.9902283692968386, 18},
      {"on time: 10 of 10 days", settled, 10, ReviewRating::Good, 32.02672948198673, 4.9902283692968386, 32},
      {"late: 30 of 10 days", settled, 30, ReviewRating::Good, 53.55761227902151, 4.9902283692968386, 54},
      {"same day, good", firstAgain, 0, ReviewRating::Good, 0.24668918777567272, 6.402115069296838, 1},
      {"same day, again", firstAgain, 0, ReviewRating::Again, 0.08335671711031603, 8.806304468856837, 1},
  };
  for (const ReviewCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReviewMemory m = scheduler.nextMemory(c.before, c.elapsedDays, c.rating);
    EXPECT_NEAR(m.stability, c.stability, kTolerance);
    EXPECT_NEAR(m.difficulty, c.difficulty, kTolerance);
    EXPECT_EQ(scheduler.intervalDays(m.stability), c.interval);
  }
}

TEST(ReviewScheduler, ChanceOfRecallIsTheRetentionAfterOneStability) {
  const ReviewScheduler scheduler;
  // Stability is the number of days after which recall has dropped to 0.9, so elapsed 10 with
  // stability 10 must give just that.
  EXPECT_NEAR(scheduler.retrievability(10, 10), 0.9, kTolerance);
  EXPECT_NEAR(scheduler.retrievability(5, 10), 0.9403442888929227, kTolerance);
  EXPECT_NEAR(scheduler.retrievability(0, 10), 1.0, kTolerance);
}

TEST(ReviewScheduler, ScheduleCountsDaysAndLapses) {
  const ReviewScheduler scheduler;
  ReviewSchedule card;
  // The card starts without a memory, so this takes the first-rating path: stability 0.212,
  // interval 1, due the next day.
  card = reviewed(scheduler, card, ReviewRating::Again, QStringLiteral("2026-01-30"));
  EXPECT_EQ(card.dueDay, QStringLiteral("2026-01-31"));
  EXPECT_EQ(card.lapses, 0);  // a first wrong answer is not a lapse
  card = reviewed(scheduler, card, ReviewRating::Good, QStringLiteral("2026-01-31"));
  EXPECT_EQ(card.lastReviewDay, QStringLiteral("2026-01-31"));
  EXPECT_EQ(card.reviews, 2);
  // The card now has a memory, so this Again counts as a lapse, unlike the first one.
  card = reviewed(scheduler, card, ReviewRating::Again, QStringLiteral("2026-02-05"));
  EXPECT_EQ(card.lapses, 1);
  // A clock set back is a same-day review: the stability never jumps from negative time.
  const ReviewSchedule back = reviewed(scheduler, card, ReviewRating::Good, QStringLiteral("2026-02-01"));
  // From 2026-02-05 back to 2026-02-01 is -4 days, which must count as 0. The card still holds the
  // memory from before this review, so both sides start alike.
  EXPECT_EQ(back.memory, scheduler.nextMemory(*card.memory, 0, ReviewRating::Good));
  EXPECT_FALSE(card.mastered());
  EXPECT_TRUE((ReviewSchedule{ReviewMemory{90.5, 3}}).mastered());
}

}  // namespace review_scheduler_test
}  // namespace pellbrook
