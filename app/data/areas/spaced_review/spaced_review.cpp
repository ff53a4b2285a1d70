/*
 * Joins the card store to the session, the wrong-question book and the settings, and words the
 * results for display. The functions that work on cards take the owner before their first wait, so
 * a change of user in the meantime cannot redirect the work. Those that change cards then
 * invalidate `reviewOverviewProvider`, which makes the due count load afresh. Logging of failures
 * differs: background updates swallow them, while the review session's own calls pass them to the
 * caller.
 */
#include "data/areas/spaced_review/spaced_review.h"

#include <QDate>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "data/areas/wrong_answers/wrong_answers_providers.h"
#include "data/areas/wrong_answers/wrong_answers_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QCoro::Task<std::shared_ptr<ReviewCardStore>> storeOf(state::Container& container) {
  auto opening = state::awaitFuture(container, reviewCardStoreProvider);
  std::shared_ptr<ReviewCardStore> store = co_await opening;
  co_return store;
}

QCoro::Task<ReviewOverview> loadOverview(state::Container& container, QString owner, QString subjectId) {
  ReviewOverview overview;
  if (subjectId.isEmpty()) co_return overview;
  auto opening = storeOf(container);
  auto store = co_await opening;
  const QString today = reviewToday();
  auto counting = store->dueCount(owner, subjectId, today);
  overview.dueCount = co_await counting;
  // `next` is looked up only when nothing is due, so it stays empty beside a positive count.
  // `reviewOverviewText` relies on this order by testing the count first.
  if (overview.dueCount == 0) {
    auto finding = store->nextReview(owner, subjectId, today);
    overview.next = co_await finding;
  }
  co_return overview;
}

}  // namespace

QString reviewToday() { return shanghaiDayKey(AppClock::get().now()); }

// Rates each question Again and gives each the same `answerMs`. Exceptions are logged and not
// passed on, so the caller cannot tell from the result whether the cards were updated.
QCoro::Task<> rateWrongAnswers(state::Container& container, QString subjectId, QStringList questionIds,
                               std::optional<qint64> answerMs) {
  // Blank ids go first, so a list of nothing but blanks ends here without opening the store.
  questionIds.removeAll(QString());
  if (subjectId.isEmpty() || questionIds.isEmpty()) co_return;
  // The owner as the answers were given, whatever happens while the store opens.
  const QString owner = reviewCardOwner(container);
  const QString today = reviewToday();
  try {
    auto opening = storeOf(container);
    auto store = co_await opening;
    // Each question is a transaction of its own; a failure halfway keeps the cards already rated
    // and skips the rest.
    for (const QString& questionId : questionIds) {
      auto rating = store->rate(owner, subjectId, questionId, ReviewRating::Again, today, answerMs);
      co_await rating;
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 错题复习卡片未能更新 %1: %2").arg(questionIds.join(QLatin1Char(',')), errorText(e)));
  }
  // Runs after a failure too, since some of the cards may have changed before it.
  refreshReviewOverview(container);
}

QCoro::Task<> rateWrongAnswer(state::Container& container, QString subjectId, QString questionId,
                              std::optional<qint64> answerMs) {
  auto rating = rateWrongAnswers(container, std::move(subjectId), {std::move(questionId)}, answerMs);
  co_await rating;
}

// Rates one answer of a review session. Unlike `rateWrongAnswers` it lets errors through, because
// the outcome it returns must be what was stored.
QCoro::Task<ReviewOutcome> rateReviewAnswer(state::Container& container, QString subjectId, QString questionId,
                                           bool right, qint64 elapsedMs, bool choiceQuestion) {
  const QString owner = reviewCardOwner(container);
  const QString today = reviewToday();
  auto opening = storeOf(container);
  auto store = co_await opening;
  auto reading = store->cardsOf(owner, {questionId});
  const std::vector<ReviewCard> cards = co_await reading;
  std::optional<qint64> median;
  // The median is taken before `rate` adds this time, so an answer is never measured against
  // itself. Stored times of 4000, 6000 and 5000 give 5000; a right choice answer in 1500 is then
  // Easy, as 4500 is below 5000. Without a card there is no median, and a right answer rates Good.
  if (!cards.empty()) median = medianAnswerMs(cards.front().answerTimesMs);
  const ReviewRating rating = ratingFromAnswer({right, elapsedMs, median, choiceQuestion});
  auto keeping = store->rate(owner, subjectId, questionId, rating, today, elapsedMs);
  const ReviewCard card = co_await keeping;
  refreshReviewOverview(container);
  co_return ReviewOutcome{rating, card.schedule};
}

QCoro::Task<int> addWrongQuestions(state::Container& container, QString subjectId, QStringList questionIds) {
  if (subjectId.isEmpty() || questionIds.isEmpty()) co_return 0;
  const QString owner = reviewCardOwner(container);
  const QString today = reviewToday();
  auto opening = storeOf(container);
  auto store = co_await opening;
  // `addNew` would throw without a database; here that simply counts as no cards made.
  if (!store->available()) co_return 0;
  auto adding = store->addNew(owner, subjectId, questionIds, today);
  const int made = co_await adding;
  if (made > 0) refreshReviewOverview(container);
  co_return made;
}

// Only adds cards: a question that has left the book keeps the card it had. A failure is logged
// and gives 0, the same as when nothing was new.
QCoro::Task<int> syncWrongBookCards(state::Container& container, QString subjectId) {
  if (subjectId.isEmpty()) co_return 0;
  // The owner before the call: a switch of users while it runs never files
  // one user's book under another.
  const QString owner = reviewCardOwner(container);
  try {
    auto service = container.read(wrongAnswersServiceProvider);
    auto fetching = service->wrongQuestionIds(subjectId);
    const QStringList ids = co_await fetching;
    // `addWrongQuestions` reads the owner again for itself, so the check has to sit after the
    // fetch and directly before that call. If the user changed meanwhile, the fetched ids are
    // dropped.
    if (reviewCardOwner(container) != owner) co_return 0;
    auto adding = addWrongQuestions(container, subjectId, ids);
    const int made = co_await adding;
    co_return made;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 错题本未能同步到复习卡片: ") + errorText(e));
  }
  co_return 0;
}

// Both "1" and "true" in any case mean on. A failed read leaves `stored` empty and so counts as
// off, like the default "0".
QCoro::Task<bool> bookRemovesOnRight(state::Container& container) {
  QString stored;
  try {
    auto opening = state::awaitFuture(container, keyValueServiceProvider);
    auto service = co_await opening;
    auto reading = service->getValue(kRemoveOnRightKey, QStringLiteral("0"));
    stored = co_await reading;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("读取答对移除设置失败: ") + errorText(e));
  }
  co_return stored == QLatin1String("1") || stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Gives at most `kReviewSessionLimit` ids, in the store's order with the most overdue first, so
// what is cut off is the least overdue.
QCoro::Task<QStringList> dueReviewQuestions(state::Container& container, QString subjectId) {
  const QString owner = reviewCardOwner(container);
  const QString today = reviewToday();
  auto opening = storeOf(container);
  auto store = co_await opening;
  auto reading = store->due(owner, subjectId, today, kReviewSessionLimit);
  const std::vector<ReviewCard> cards = co_await reading;
  QStringList ids;
  for (const ReviewCard& card : cards) ids << card.questionId;
  co_return ids;
}

const state::FutureProvider<ReviewOverview> reviewOverviewProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      // The subject is watched, so switching it reloads the overview, while the owner is only
      // read. `loadOverview` takes both by value and so holds its own copies across its waits;
      // without a subject it gets an empty id and returns an empty overview.
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      const QString owner = ref.read(userDataOwnerProvider)->userId().value_or(QString());
      return loadOverview(ref.container(), owner, subject ? subject->id : QString());
    },
    QStringLiteral("reviewOverviewProvider"));

void refreshReviewOverview(state::Container& container) { container.invalidate(reviewOverviewProvider); }

// Due cards come first, then the next day, then the text for nothing planned. Five days ahead with
// 3 cards gives "下次复习：5 天后 3 题".
QString reviewOverviewText(const ReviewOverview& overview, const QString& today) {
  if (overview.dueCount > 0) return QStringLiteral("今日复习 %1 题").arg(overview.dueCount);
  if (!overview.next) return QStringLiteral("暂无待复习的错题");
  const int days = daysBetween(today, overview.next->day);
  QString when;
  if (days == 1) when = QStringLiteral("明天");
  else if (days == 2) when = QStringLiteral("后天");
  else when = QStringLiteral("%1 天后").arg(days);
  return QStringLiteral("下次复习：%1 %2 题").arg(when).arg(overview.next->count);
}

QString reviewSessionResultText(int remembered, int answered) {
  return QStringLiteral("本次复习记住 %1 题，共 %2 题").arg(remembered).arg(answered);
}

QString reviewScheduleText(const ReviewSchedule& schedule, const QString& today) {
  // Tested before the dates, because a mastered card still has a due day although it no longer
  // comes up.
  if (schedule.mastered()) return QStringLiteral("已掌握");
  const int days = daysBetween(today, schedule.dueDay);
  // Covers overdue cards as well as an empty or unreadable due day, for which `daysBetween` gives
  // 0.
  if (days <= 0) return QStringLiteral("今天");
  if (days == 1) return QStringLiteral("明天复习");
  return QStringLiteral("%1 天后复习").arg(days);
}

// A question without a card has no entry in the result, so look a key up with that in mind; an
// absent one is not the same as a card due today.
QCoro::Task<QHash<QString, ReviewSchedule>> reviewSchedulesOf(state::Container& container, QStringList questionIds) {
  const QString owner = reviewCardOwner(container);
  auto opening = storeOf(container);
  auto store = co_await opening;
  auto reading = store->cardsOf(owner, questionIds);
  const std::vector<ReviewCard> cards = co_await reading;
  QHash<QString, ReviewSchedule> schedules;
  for (const ReviewCard& card : cards) schedules.insert(card.questionId, card.schedule);
  co_return schedules;
}

}  // namespace pellbrook
