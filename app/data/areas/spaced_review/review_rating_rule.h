#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

#include "data/areas/spaced_review/review_scheduler.h"

namespace pellbrook {

// One answer given in a review session, as the rating rule reads it.
struct ReviewAnswer {
  bool right = false;
  qint64 elapsedMs = 0;                // the time taken on this answer
  std::optional<qint64> medianMs;      // the question's median time in this user's history
  bool choiceQuestion = true;
};

// The rating an answer gives its card, with no button to press:
// - a wrong answer rates Again;
// - a right one that took more than twice the median rates Hard;
// - a right answer to a choice question in under a third of the median rates Easy;
// - any other right answer rates Good (also when there is no history yet).
ReviewRating ratingFromAnswer(const ReviewAnswer& answer);

// The median of the times given (none for none; the mean of the middle two for an even count).
std::optional<qint64> medianAnswerMs(std::vector<qint64> times);

}  // namespace pellbrook
