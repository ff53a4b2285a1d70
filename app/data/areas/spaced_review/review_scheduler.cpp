/*
 * Computes how a card's memory changes with each rating and when the card is next due. `reviewed`
 * is the entry point: it picks the first-rating or follow-up formula, then turns the new stability
 * into a due day. The scheduler itself holds only constants set at construction, so its methods
 * are pure calculations.
 */
#include "data/areas/spaced_review/review_scheduler.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace pellbrook {
namespace {

// Keeps the divisions and negative powers of stability finite.
constexpr double kMinimumStability = 0.001;

double clampDifficulty(double d) { return std::clamp(d, 1.0, 10.0); }
double clampStability(double s) { return std::clamp(s, kMinimumStability, double(ReviewScheduler::kMaximumIntervalDays)); }
int grade(ReviewRating r) { return static_cast<int>(r); }

QDate dayOf(const QString& key) { return QDate::fromString(key, Qt::ISODate); }

}  // namespace

ReviewScheduler::ReviewScheduler(const std::array<double, 21>& weights, double desiredRetention)
    : w_(weights), retention_(desiredRetention), decay_(-weights[20]) {
  // Chosen so that recall is exactly 0.9 when the elapsed days equal the stability. The default
  // weights give about 0.98.
  factor_ = std::pow(0.9, 1.0 / decay_) - 1.0;
}

double ReviewScheduler::retrievability(double elapsedDays, double stability) const {
  return std::pow(1.0 + factor_ * std::max(elapsedDays, 0.0) / std::max(stability, kMinimumStability), decay_);
}

// Solves `retrievability` for the days. At a retention of 0.9 the bracket equals `factor_`, so the
// interval is the rounded stability: 2.3065 gives 2, and 0.212 rounds to 0 and is raised to 1.
int ReviewScheduler::intervalDays(double stability) const {
  const double days = std::max(stability, kMinimumStability) / factor_ * (std::pow(retention_, 1.0 / decay_) - 1.0);
  return std::clamp(static_cast<int>(std::lround(days)), 1, kMaximumIntervalDays);
}

// Left unclamped because `nextDifficulty` needs the raw value, about -4.77 for Easy with the
// default weights.
double ReviewScheduler::initialDifficulty(ReviewRating rating) const {
  return w_[4] - std::exp(w_[5] * (grade(rating) - 1)) + 1.0;
}

ReviewMemory ReviewScheduler::initialMemory(ReviewRating rating) const {
  // The first four weights are the starting stabilities for grades 1 to 4, hence the minus one.
  return {clampStability(w_[grade(rating) - 1]), clampDifficulty(initialDifficulty(rating))};
}

double ReviewScheduler::nextDifficulty(double difficulty, ReviewRating rating) const {
  // The step shrinks as the difficulty nears 10, and the result drifts a
  // little towards the difficulty of an easy first answer (not clamped there).
  const double delta = -w_[6] * (grade(rating) - 3);
  // Good leaves the difficulty as it is here, while Again and Hard raise it. With the default
  // weights, 5 rated Again ends near 8.34.
  const double stepped = difficulty + delta * (10.0 - difficulty) / 9.0;
  return clampDifficulty(w_[7] * initialDifficulty(ReviewRating::Easy) + (1.0 - w_[7]) * stepped);
}

ReviewMemory ReviewScheduler::nextMemory(const ReviewMemory& memory, int elapsedDays, ReviewRating rating) const {
  const double s = memory.stability;
  const double d = memory.difficulty;
  double next = 0;
  if (elapsedDays <= 0) {
    // Same day: the short-term formula; a pass never lowers the stability.
    double increase = std::exp(w_[17] * (grade(rating) - 3 + w_[18])) * std::pow(s, -w_[19]);
    // Only Good and Easy count as a pass here; Hard may lower the stability.
    if (grade(rating) >= 3) increase = std::max(increase, 1.0);
    next = s * increase;
  } else {
    const double r = retrievability(elapsedDays, s);
    if (rating == ReviewRating::Again) {
      const double forgotten = w_[11] * std::pow(d, -w_[12]) * (std::pow(s + 1.0, w_[13]) - 1.0) *
                               std::exp(w_[14] * (1.0 - r));
      // The cap keeps a lapse from raising the stability: with the default weights, 10 falls to at
      // most about 9.52.
      next = std::min(forgotten, s / std::exp(w_[17] * w_[18]));
    } else {
      // Hard and Easy scale the growth, not the stability itself.
      const double hard = rating == ReviewRating::Hard ? w_[15] : 1.0;
      const double easy = rating == ReviewRating::Easy ? w_[16] : 1.0;
      next = s * (1.0 + std::exp(w_[8]) * (11.0 - d) * std::pow(s, -w_[9]) * (std::exp(w_[10] * (1.0 - r)) - 1.0) *
                            hard * easy);
    }
  }
  return {clampStability(next), nextDifficulty(d, rating)};
}

int daysBetween(const QString& fromDay, const QString& toDay) {
  const QDate from = dayOf(fromDay);
  const QDate to = dayOf(toDay);
  // An unreadable or empty day gives 0, which `reviewed` then handles as a same-day review.
  if (!from.isValid() || !to.isValid()) return 0;
  return static_cast<int>(from.daysTo(to));
}

ReviewSchedule reviewed(const ReviewScheduler& scheduler, const ReviewSchedule& before, ReviewRating rating,
                        const QString& today) {
  ReviewSchedule after = before;
  if (before.memory) {
    // A clock set back counts as a same-day review, never as negative time.
    const int elapsed = std::max(0, daysBetween(before.lastReviewDay, today));
    after.memory = scheduler.nextMemory(*before.memory, elapsed, rating);
  } else {
    after.memory = scheduler.initialMemory(rating);
  }
  after.lastReviewDay = today;
  // Uses the new stability, and an interval of at least 1 puts the due day after `today`.
  after.dueDay = dayOf(today).addDays(scheduler.intervalDays(after.memory->stability)).toString(Qt::ISODate);
  after.reviews = before.reviews + 1;
  // A wrong first answer is no lapse, as nothing had been learnt yet.
  if (rating == ReviewRating::Again && before.memory) after.lapses = before.lapses + 1;
  return after;
}

}  // namespace pellbrook
