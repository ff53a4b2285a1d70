#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace pellbrook {

// How a review went, as the scheduler takes it.
enum class ReviewRating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// What the scheduler knows of one card's memory: its stability (the days until
// the chance of recall falls to 90%) and its difficulty (1 to 10).
struct ReviewMemory {
  double stability = 0;
  double difficulty = 0;
  bool operator==(const ReviewMemory&) const = default;
};

// FSRS-6 with its published default weights. Time is counted in whole days,
// the days of `shanghaiDayKey`: a review on the day of the last one is a
// same-day review, which FSRS-6 treats with its short-term formula.
class ReviewScheduler {
 public:
  static constexpr std::array<double, 21> kDefaultWeights = {
      0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
      1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  static constexpr double kDesiredRetention = 0.9;
  static constexpr int kMaximumIntervalDays = 36500;
  // A card this stable is as good as learnt: it leaves the due list.
  static constexpr double kMasteredStability = 90;

  explicit ReviewScheduler(const std::array<double, 21>& weights = kDefaultWeights,
                           double desiredRetention = kDesiredRetention);

  // The chance of recall `elapsedDays` after the last review.
  double retrievability(double elapsedDays, double stability) const;
  // The days until the next review: the chance of recall then is the desired
  // retention. At least one day, so a card never comes back the same day.
  int intervalDays(double stability) const;
  // The memory after the first rating of a new card.
  ReviewMemory initialMemory(ReviewRating rating) const;
  // The memory after a rating `elapsedDays` whole days after the last review.
  ReviewMemory nextMemory(const ReviewMemory& memory, int elapsedDays, ReviewRating rating) const;

 private:
  double initialDifficulty(ReviewRating rating) const;
  double nextDifficulty(double difficulty, ReviewRating rating) const;

  std::array<double, 21> w_;
  double retention_;
  double decay_;
  double factor_;
};

// One card's schedule: its memory, the day of its last review and the day it is due.
struct ReviewSchedule {
  std::optional<ReviewMemory> memory;  // none before the first review
  QString lastReviewDay;               // "yyyy-MM-dd"; empty before the first review
  QString dueDay;                      // "yyyy-MM-dd"; a new card is due the day it appears
  int reviews = 0;
  int lapses = 0;

  bool mastered() const { return memory && memory->stability > ReviewScheduler::kMasteredStability; }
  bool operator==(const ReviewSchedule&) const = default;
};

// The schedule after `rating` given on the day `today` ("yyyy-MM-dd").
ReviewSchedule reviewed(const ReviewScheduler& scheduler, const ReviewSchedule& before, ReviewRating rating,
                        const QString& today);

// Whole days from one day key to another (negative when `to` is earlier).
int daysBetween(const QString& fromDay, const QString& toDay);

}  // namespace pellbrook
