#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/spaced_review/review_scheduler.h"

namespace pellbrook {

class SqliteDatabase;

// One wrong question as a review card of one user.
struct ReviewCard {
  QString questionId;
  QString subjectId;
  ReviewSchedule schedule;
  std::vector<qint64> answerTimesMs;  // the latest answer times, oldest first
  bool operator==(const ReviewCard&) const = default;
};

// The next day with cards due after today, and how many.
struct NextReview {
  QString day;
  int count = 0;
  bool operator==(const NextReview&) const = default;
};

// The review cards of every user in the user database's `review_card` table,
// one row per user and question. Each change is one statement on the
// database's one worker, so a crash keeps the card as it was or as it became.
class ReviewCardStore {
 public:
  // How many answer times a card keeps for its median.
  static constexpr int kKeptAnswerTimes = 9;

  explicit ReviewCardStore(std::shared_ptr<SqliteDatabase> db, ReviewScheduler scheduler = ReviewScheduler())
      : db_(std::move(db)), scheduler_(scheduler) {}

  bool available() const { return db_ != nullptr; }

  // Rates the card of `questionId` (a new card when there is none) on the day
  // `today` and keeps `answerMs` among its times. Gives the card as stored.
  QCoro::Task<ReviewCard> rate(QString userId, QString subjectId, QString questionId, ReviewRating rating,
                               QString today, std::optional<qint64> answerMs = std::nullopt);
  // Makes a new card, due today, of each question that has none. Gives how many were made.
  QCoro::Task<int> addNew(QString userId, QString subjectId, QStringList questionIds, QString today);
  // The cards due on or before `today`, not mastered, most overdue first.
  QCoro::Task<std::vector<ReviewCard>> due(QString userId, QString subjectId, QString today, int limit);
  QCoro::Task<int> dueCount(QString userId, QString subjectId, QString today);
  // The first day after `today` on which cards fall due; none when none will.
  QCoro::Task<std::optional<NextReview>> nextReview(QString userId, QString subjectId, QString today);
  // The cards of these questions that exist.
  QCoro::Task<std::vector<ReviewCard>> cardsOf(QString userId, QStringList questionIds);

 private:
  std::shared_ptr<SqliteDatabase> db_;
  ReviewScheduler scheduler_;
};

// The store on the user database; a database that cannot be opened gives a
// store that keeps nothing (logged).
extern const state::FutureProvider<std::shared_ptr<ReviewCardStore>> reviewCardStoreProvider;

// Whose cards the session shows: the owner of the session's credentials, "" for a guest.
QString reviewCardOwner(state::Container& container);

}  // namespace pellbrook
