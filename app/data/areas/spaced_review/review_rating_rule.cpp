/*
 * Turns an answer's correctness and speed into a rating, measured against the median of earlier
 * answer times.
 */
#include "data/areas/spaced_review/review_rating_rule.h"

#include <algorithm>

namespace pellbrook {

ReviewRating ratingFromAnswer(const ReviewAnswer& answer) {
  if (!answer.right) return ReviewRating::Again;
  if (!answer.medianMs || *answer.medianMs <= 0) return ReviewRating::Good;
  const qint64 median = *answer.medianMs;
  // Both limits are strict. With a median of 9000, 18000 is still Good and 18001 Hard; 3000 is
  // Good and 2999 Easy.
  if (answer.elapsedMs > 2 * median) return ReviewRating::Hard;
  // Compared as 3 × time < median, so no rounding of a third decides it.
  if (answer.choiceQuestion && 3 * answer.elapsedMs < median) return ReviewRating::Easy;
  return ReviewRating::Good;
}

std::optional<qint64> medianAnswerMs(std::vector<qint64> times) {
  if (times.empty()) return std::nullopt;
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  if (n % 2 == 1) return times[n / 2];
  // Integer division drops a half: 2 and 3 give 2.
  return (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace pellbrook
