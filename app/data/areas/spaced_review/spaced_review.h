#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/spaced_review/review_card_store.h"
#include "data/areas/spaced_review/review_rating_rule.h"

namespace pellbrook {

// A review session holds at most this many cards.
inline constexpr int kReviewSessionLimit = 50;

// Today as the review cards count days (the app's day keys).
QString reviewToday();

// What the home shows of the current subject's review cards.
struct ReviewOverview {
  int dueCount = 0;
  std::optional<NextReview> next;  // when none are due today
  bool operator==(const ReviewOverview&) const = default;
};

// A wrong answer anywhere in the app: its card (made if there is none) is
// rated Again for the signed-in user. A failure is logged, never thrown: the
// answer itself goes on as always. Every rating and every card made below
// refreshes the home's figures (reviewOverviewProvider) itself.
QCoro::Task<> rateWrongAnswer(state::Container& container, QString subjectId, QString questionId,
                              std::optional<qint64> answerMs = std::nullopt);
// The same for several wrong answers at once (a handed-in paper), refreshed once.
QCoro::Task<> rateWrongAnswers(state::Container& container, QString subjectId, QStringList questionIds,
                               std::optional<qint64> answerMs = std::nullopt);
// An answer in a review session, rated by `ratingFromAnswer` against the
// card's own answer times. Gives the rating and the card as it became;
// throws when it cannot be kept.
struct ReviewOutcome {
  ReviewRating rating = ReviewRating::Good;
  ReviewSchedule schedule;
  bool mastered() const { return schedule.mastered(); }
};
QCoro::Task<ReviewOutcome> rateReviewAnswer(state::Container& container, QString subjectId, QString questionId,
                                           bool right, qint64 elapsedMs, bool choiceQuestion);
// The wrong-answer book's questions become cards, due today, when they have none.
QCoro::Task<int> addWrongQuestions(state::Container& container, QString subjectId, QStringList questionIds);
// The server's wrong-answer book of `subjectId` becomes cards (addWrongQuestions);
// the cards are the book's copy for offline use. A failure (offline) is
// logged and leaves the cards as they are. Gives how many were made.
QCoro::Task<int> syncWrongBookCards(state::Container& container, QString subjectId);
// Whether the wrong-answer book's "答对后移除" is on (off when it cannot be read).
QCoro::Task<bool> bookRemovesOnRight(state::Container& container);
// The signed-in user's due cards of `subjectId`, most overdue first, at most a session's worth.
QCoro::Task<QStringList> dueReviewQuestions(state::Container& container, QString subjectId);

// The current subject's figures for the signed-in user; invalidate after a
// rating (`refreshReviewOverview`).
extern const state::FutureProvider<ReviewOverview> reviewOverviewProvider;
void refreshReviewOverview(state::Container& container);

// "今日复习 3 题", or when none are due "下次复习：明天 3 题" (or the date), or
// "暂无待复习的错题".
QString reviewOverviewText(const ReviewOverview& overview, const QString& today);

// What a review session's end says: "本次复习记住 3 题，共 5 题".
QString reviewSessionResultText(int remembered, int answered);

// A card's next review as a row of the wrong-answer book shows it: "已掌握",
// "今天" (due or overdue), "明天复习", "3 天后复习".
QString reviewScheduleText(const ReviewSchedule& schedule, const QString& today);

// The signed-in user's cards of these questions, by question id.
QCoro::Task<QHash<QString, ReviewSchedule>> reviewSchedulesOf(state::Container& container, QStringList questionIds);

}  // namespace pellbrook
