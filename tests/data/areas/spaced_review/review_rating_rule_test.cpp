/*
 * Runs ratingFromAnswer over a table of answers, then medianAnswerMs over short lists. The two
 * belong together: the median of a card's past times is the yardstick an answer's own time is held
 * against, and no history means no yardstick.
 */
#include <gtest/gtest.h>

#include "data/areas/spaced_review/review_rating_rule.h"

namespace pellbrook {
namespace review_rating_rule_test {

struct RuleCase {
  const char* what;
  ReviewAnswer answer;
  ReviewRating rating;
};

TEST(ReviewRatingRule, RatingFromTheAnswer) {
  // A right choice is Easy below a third of the median: 3333 is under 10000 / 3, while 3334 is
  // past 9999 / 3 = 3333.
  const RuleCase cases[] = {
      {"wrong", {false, 5000, 10000, true}, ReviewRating::Again},
      {"wrong and quick", {false, 100, 10000, true}, ReviewRating::Again},
      {"right, usual time", {true, 10000, 10000, true}, ReviewRating::Good},
      {"right, exactly twice the median", {true, 20000, 10000, true}, ReviewRating::Good},
      {"right, just over twice", {true, 20001, 10000, true}, ReviewRating::Hard},
      {"right, slow essay", {true, 30000, 10000, false}, ReviewRating::Hard},
      {"right choice under a third", {true, 3333, 10000, true}, ReviewRating::Easy},
      {"right choice at a third", {true, 3334, 9999, true}, ReviewRating::Good},
      {"right essay, quick", {true, 1000, 10000, false}, ReviewRating::Good},
      {"right, no history", {true, 100, std::nullopt, true}, ReviewRating::Good},
      {"right, no history, slow", {true, 999999, std::nullopt, true}, ReviewRating::Good},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ratingFromAnswer(c.answer), c.rating);
  }
}

TEST(ReviewRatingRule, Median) {
  EXPECT_EQ(medianAnswerMs({}), std::nullopt);
  EXPECT_EQ(medianAnswerMs({7}), 7);
  EXPECT_EQ(medianAnswerMs({9, 1, 5}), 5);
  // Sorted this is 1, 2, 4, 10, so the middle two give (2 + 4) / 2 = 3.
  EXPECT_EQ(medianAnswerMs({4, 1, 10, 2}), 3);
}

}  // namespace review_rating_rule_test
}  // namespace pellbrook
