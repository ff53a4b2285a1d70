/*
 * Keeps review cards in the `review_card` table and answers what is due, how much is due and when
 * the next cards fall due. The SQL is built around one shared column list, and the small
 * converters above the methods turn rows into cards and cards back into values. `rate` and
 * `addNew` write inside a transaction and throw when there is no database; the reads go through
 * `run` and then give an empty result instead. Day keys are compared as text, which works because
 * the zero-padded year-month-day form sorts in date order.
 */
#include "data/areas/spaced_review/review_card_store.h"

#include <algorithm>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/session/user_data_owner_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The order is a contract: `cardOf` reads these nine columns by position, and both inserts list
// their values to match. The inserts put `userId` before them and `updateTime` after, which makes
// eleven values in all.
const QString kColumns = QStringLiteral(
    "questionId, subjectId, stability, difficulty, lastReviewDay, dueDay, reviews, lapses, answerTimes");

// Mastered cards stay in the table but never come due.
const QString kNotMastered = QStringLiteral("(stability IS NULL OR stability <= 90)");

// Guards the writes only. A rating that could not be kept must fail loudly, whereas a read without
// a database can pass for having no cards.
std::shared_ptr<SqliteDatabase> requireDatabase(const std::shared_ptr<SqliteDatabase>& db) {
  if (!db) throw ServiceError(QStringLiteral("本机学习记录不可用，复习进度无法保存"));
  return db;
}

// NULL and any value that is not text read as an empty string.
QString textOf(const SqlValue& v) {
  const auto* t = std::get_if<QString>(&v);
  return t ? *t : QString();
}

// A real is cut towards zero (2.9 gives 2); NULL or text gives 0.
qint64 integerOf(const SqlValue& v) {
  if (const auto* n = std::get_if<qint64>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<qint64>(*d);
  return 0;
}

// Takes whole numbers as well as reals. Anything else, NULL included, gives none, which `cardOf`
// needs to tell an unrated card from a stability of 0.
std::optional<double> realOf(const SqlValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* n = std::get_if<qint64>(&v)) return static_cast<double>(*n);
  return std::nullopt;
}

// Reads the comma-separated times and drops parts that are empty, negative or not a number, so one
// bad part does not lose the rest: "1200,,x,-5,800" gives 1200 and 800, in that order.
std::vector<qint64> timesOf(const QString& text) {
  std::vector<qint64> times;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 ms = part.toLongLong(&ok);
    if (ok && ms >= 0) times.push_back(ms);
  }
  return times;
}

// The inverse of `timesOf`; no times give an empty string, which reads back as no times.
QString timesText(const std::vector<qint64>& times) {
  QStringList parts;
  for (qint64 ms : times) parts << QString::number(ms);
  return parts.join(QLatin1Char(','));
}

// A row of `kColumns`, in that order.
ReviewCard cardOf(const SqlRow& row) {
  ReviewCard card;
  card.questionId = textOf(row.value(0));
  card.subjectId = textOf(row.value(1));
  const std::optional<double> stability = realOf(row.value(2));
  const std::optional<double> difficulty = realOf(row.value(3));
  // The memory is set only when both numbers are present. With either missing the card counts as
  // never rated, and its next rating starts from the initial memory.
  if (stability && difficulty) card.schedule.memory = ReviewMemory{*stability, *difficulty};
  card.schedule.lastReviewDay = textOf(row.value(4));
  card.schedule.dueDay = textOf(row.value(5));
  card.schedule.reviews = static_cast<int>(integerOf(row.value(6)));
  card.schedule.lapses = static_cast<int>(integerOf(row.value(7)));
  card.answerTimesMs = timesOf(textOf(row.value(8)));
  return card;
}

std::vector<ReviewCard> cardsOfRows(const SqlRows& rows) {
  std::vector<ReviewCard> cards;
  cards.reserve(rows.size());
  for (const SqlRow& row : rows) cards.push_back(cardOf(row));
  return cards;
}

// Picks one field of the memory through a member pointer. A card without memory gives the empty
// alternative for both fields, which `realOf` reads back as none.
SqlValue optionalReal(const std::optional<ReviewMemory>& m, double ReviewMemory::*field) {
  if (!m) return std::monostate{};
  return (*m).*field;
}

}  // namespace

// Runs read, schedule and write as one unit on the worker. The row is found by user and question
// alone; the subject plays no part in the lookup.
QCoro::Task<ReviewCard> ReviewCardStore::rate(QString userId, QString subjectId, QString questionId,
                                              ReviewRating rating, QString today, std::optional<qint64> answerMs) {
  auto db = requireDatabase(db_);
  const qint64 now = AppClock::get().nowMs();
  // A local copy lets `[=]` capture the scheduler by value. Naming `scheduler_` in the closure
  // would capture `this` and tie the closure to the store's lifetime.
  const ReviewScheduler scheduler = scheduler_;
  // Read and write on the one worker in one transaction: two ratings of the
  // same card never build on the same old row.
  auto writing = db->transaction([=](SqliteConnection& c) {
    const SqlRows rows = c.query(QStringLiteral("SELECT ") + kColumns +
                                     QStringLiteral(" FROM review_card WHERE userId = ? AND questionId = ?"),
                                 {userId, questionId});
    // A question without a row starts as a card without memory, so `reviewed` below treats this
    // rating as its first.
    ReviewCard card = rows.empty() ? ReviewCard{questionId, subjectId, {}, {}} : cardOf(rows.front());
    // The stored subject wins; the one passed in only fills a blank, so a rating given under
    // another subject does not move the card.
    if (card.subjectId.isEmpty()) card.subjectId = subjectId;
    card.schedule = reviewed(scheduler, card.schedule, rating, today);
    // A missing, zero or negative time still rates the card but stays out of the times, where it
    // would drag the median down.
    if (answerMs && *answerMs > 0) {
      card.answerTimesMs.push_back(*answerMs);
      // The subtraction is signed, so a short list gives a negative excess and not a huge unsigned
      // one. With nine times kept and a tenth added, the excess is 1 and the oldest goes from the
      // front.
      const auto excess = static_cast<std::ptrdiff_t>(card.answerTimesMs.size()) - kKeptAnswerTimes;
      if (excess > 0) card.answerTimesMs.erase(card.answerTimesMs.begin(), card.answerTimesMs.begin() + excess);
    }
    // OR REPLACE drops the old row and inserts a whole new one, so every column worth keeping has
    // to be listed here; one left out would fall back to its default. The values follow `userId`,
    // `kColumns`, `updateTime`.
    c.execute(QStringLiteral("INSERT OR REPLACE INTO review_card (userId, ") + kColumns +
                  QStringLiteral(", updateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {userId, card.questionId, card.subjectId, optionalReal(card.schedule.memory, &ReviewMemory::stability),
               optionalReal(card.schedule.memory, &ReviewMemory::difficulty), card.schedule.lastReviewDay,
               card.schedule.dueDay, qint64(card.schedule.reviews), qint64(card.schedule.lapses),
               timesText(card.answerTimesMs), now});
    return card;
  });
  ReviewCard card = co_await writing;
  co_return card;
}

// Existing cards keep their progress, since OR IGNORE skips a row that is already there; an id
// listed twice is therefore made once. The whole list goes in as one transaction.
QCoro::Task<int> ReviewCardStore::addNew(QString userId, QString subjectId, QStringList questionIds, QString today) {
  if (questionIds.isEmpty()) co_return 0;
  auto db = requireDatabase(db_);
  const qint64 now = AppClock::get().nowMs();
  auto writing = db->transaction([=](SqliteConnection& c) {
    int made = 0;
    for (const QString& id : questionIds) {
      if (id.isEmpty()) continue;
      // The new row has NULL memory, no last review day and zero counts, so the first rating is
      // treated as such. Its due day is `today`, which makes `due` return it at once.
      made += c.execute(QStringLiteral("INSERT OR IGNORE INTO review_card (userId, ") + kColumns +
                            QStringLiteral(", updateTime) VALUES (?, ?, ?, NULL, NULL, '', ?, 0, 0, '', ?)"),
                        {userId, id, subjectId, today, now});
    }
    return made;
  });
  const int made = co_await writing;
  co_return made;
}

QCoro::Task<std::vector<ReviewCard>> ReviewCardStore::due(QString userId, QString subjectId, QString today,
                                                          int limit) {
  std::vector<ReviewCard> cards;
  if (!db_) co_return cards;
  auto reading = db_->run([=](SqliteConnection& c) {
    // A card with exactly 90 stability is still returned, in step with `ReviewSchedule::mastered`,
    // which asks for more than 90. Change the two together. Ordering by `questionId` within a day
    // keeps the choice steady when the limit cuts a day in half.
    return c.query(QStringLiteral("SELECT ") + kColumns +
                       QStringLiteral(" FROM review_card WHERE userId = ? AND subjectId = ? AND dueDay <= ? AND ") +
                       kNotMastered + QStringLiteral(" ORDER BY dueDay, questionId LIMIT ?"),
                   {userId, subjectId, today, qint64(limit)});
  });
  const SqlRows rows = co_await reading;
  cards = cardsOfRows(rows);
  co_return cards;
}

// Uses the same conditions as `due` but no limit, so the count can exceed the number of cards one
// session gets. The conditions must stay alike, or the count promises cards that `due` does not
// return.
QCoro::Task<int> ReviewCardStore::dueCount(QString userId, QString subjectId, QString today) {
  if (!db_) co_return 0;
  auto reading = db_->run([=](SqliteConnection& c) {
    return c.query(QStringLiteral("SELECT count(*) FROM review_card WHERE userId = ? AND subjectId = ? AND dueDay <= ? AND ") +
                       kNotMastered,
                   {userId, subjectId, today});
  });
  const SqlRows rows = co_await reading;
  co_return rows.empty() ? 0 : static_cast<int>(integerOf(rows.front().value(0)));
}

// Looks strictly after `today`, so it never overlaps with `due`. Grouping by day and taking the
// first group gives day and count in one query: two cards due in 3 days and five in 7 give the day
// 3 days ahead with a count of 2.
QCoro::Task<std::optional<NextReview>> ReviewCardStore::nextReview(QString userId, QString subjectId, QString today) {
  std::optional<NextReview> next;
  if (!db_) co_return next;
  auto reading = db_->run([=](SqliteConnection& c) {
    return c.query(QStringLiteral("SELECT dueDay, count(*) FROM review_card WHERE userId = ? AND subjectId = ? "
                                  "AND dueDay > ? AND ") +
                       kNotMastered + QStringLiteral(" GROUP BY dueDay ORDER BY dueDay LIMIT 1"),
                   {userId, subjectId, today});
  });
  const SqlRows rows = co_await reading;
  if (!rows.empty()) next = NextReview{textOf(rows.front().value(0)), static_cast<int>(integerOf(rows.front().value(1)))};
  co_return next;
}

// Queries once per id, in the order given. An id without a card adds nothing and a repeated id
// adds its card again, so match results by `questionId`, not by position. Mastered cards are
// included.
QCoro::Task<std::vector<ReviewCard>> ReviewCardStore::cardsOf(QString userId, QStringList questionIds) {
  std::vector<ReviewCard> cards;
  if (!db_ || questionIds.isEmpty()) co_return cards;
  auto reading = db_->run([=](SqliteConnection& c) {
    SqlRows all;
    for (const QString& id : questionIds) {
      SqlRows rows = c.query(QStringLiteral("SELECT ") + kColumns +
                                 QStringLiteral(" FROM review_card WHERE userId = ? AND questionId = ?"),
                             {userId, id});
      for (auto& row : rows) all.push_back(std::move(row));
    }
    return all;
  });
  const SqlRows rows = co_await reading;
  cards = cardsOfRows(rows);
  co_return cards;
}

const state::FutureProvider<std::shared_ptr<ReviewCardStore>> reviewCardStoreProvider =
    storeOnUserDatabase<ReviewCardStore>(QStringLiteral("错题复习进度不会保存"), "reviewCardStoreProvider");

// A guest's cards are filed under the empty user id, so the queries need no special case for
// guests.
QString reviewCardOwner(state::Container& container) {
  return container.read(userDataOwnerProvider)->userId().value_or(QString());
}

}  // namespace pellbrook
