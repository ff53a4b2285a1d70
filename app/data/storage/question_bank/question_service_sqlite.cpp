/*
 * Runs the question queries against the database and turns their rows into Question values, with
 * decoded options when asked. A service method hands db_->run a lambda that owns copies of its
 * arguments, directly or through countsGroupedBy, and awaits what it returns. The free functions
 * do the SQL work inside that lambda, on the connection passed to it. Apart from the title search,
 * question rows pass through the one loop in readQuestionsWithOptions, so the pairing of questions
 * and options is kept in a single place.
 */
#include "data/storage/question_bank/question_service_sqlite.h"

#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/question_reader.h"
#include "data/storage/question_bank/question_search_index.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {
namespace {

// Starts with AND, so it can only follow a WHERE that already has a condition. NULL and the empty
// text both count as having no chapter or knowledge point. The outer parentheses keep the OR from
// loosening the condition before it.
const QString kClassified = QStringLiteral(
    " AND ((knowledgepointid IS NOT NULL AND knowledgepointid != '') OR (chapterid IS NOT NULL AND chapterid != ''))");

}  // namespace

// Lets SQLite group and count in one statement, then copies the groups into a hash. An id without
// questions has no entry, so a caller has to read an absent key as zero.
QHash<QString, qint64> readQuestionCounts(SqliteConnection& c, QuestionCountKey key, const QString& subjectId) {
  // The column is one of these three names, never outside input.
  const QLatin1StringView column = key == QuestionCountKey::Chapter          ? QLatin1StringView("chapterid")
                                   : key == QuestionCountKey::KnowledgePoint ? QLatin1StringView("knowledgepointid")
                                                                             : QLatin1StringView("testpaperid");
  // A column name cannot be a bound parameter, so it is put into the text. arg replaces every %1
  // at once, which keeps the selected, tested and grouped column the same: Chapter gives SELECT
  // chapterid ... chapterid IS NOT NULL GROUP BY chapterid.
  auto stmt = c.prepare(QStringLiteral("SELECT %1, COUNT(*) as count FROM Question WHERE subjectid = ? AND "
                                       "%1 IS NOT NULL GROUP BY %1")
                            .arg(column));
  stmt.bind(1, subjectId);
  QHash<QString, qint64> counts;
  while (stmt.step()) {
    const SqlValue id = stmt.column(0);
    const SqlValue count = stmt.column(1);
    // std::get throws when the variant holds another type. COUNT(*) yields an integer, so the null
    // test is enough before it.
    if (isNull(id) || isNull(count)) continue;
    counts.insert(sqlValueText(id), std::get<qint64>(count));
  }
  return counts;
}

namespace {

// The columns a read of `fields` takes, named through the table so that they
// stay unambiguous in a join.
QString questionColumns(QuestionFields fields) {
  // There is no default case, so a compiler can warn when an enumerator is added without its
  // columns. All leaves the switch and takes the final return.
  switch (fields) {
    case QuestionFields::ListRow:
      return QStringLiteral(
          "Question.id, Question.title, Question.type, Question.score, Question.chapter, Question.subjectid, "
          "Question.chapterid, Question.knowledgepointid, Question.testpaperid");
    case QuestionFields::Grouping:
      return QStringLiteral(
          "Question.id, Question.subjectid, Question.chapterid, Question.knowledgepointid, Question.testpaperid");
    case QuestionFields::All:
      break;
  }
  return QStringLiteral("Question.*");
}

}  // namespace

// Ends without a WHERE and without a trailing space, so a condition appended to it must begin with
// a space, as in readByIds.
QString selectQuestions(QuestionFields fields) {
  return QStringLiteral("SELECT ") + questionColumns(fields) + QStringLiteral(" FROM Question");
}

// Passes false for the options, so none are decoded and the options vector stays empty.
std::vector<Question> readQuestions(SqliteConnection& c, const QString& sql, const std::vector<SqlValue>& values) {
  return readQuestionsWithOptions(c, sql, values, false).questions;
}

// Binds the values in vector order, which must be the order of the placeholders in the SQL. The
// statement is a local that stays alive while the other overload steps through it.
QuestionsWithOptions readQuestionsWithOptions(SqliteConnection& c, const QString& sql,
                                              const std::vector<SqlValue>& values, bool withOptions,
                                              size_t expectedRows) {
  auto stmt = c.prepare(sql);
  stmt.bindAll(values);
  return readQuestionsWithOptions(stmt, withOptions, expectedRows);
}

// Expects a statement whose values are bound and which has not been stepped yet, because the loop
// takes its rows from the first step on. expectedRows only reserves memory: a wrong guess or 0
// changes no result.
QuestionsWithOptions readQuestionsWithOptions(SqlStatement& stmt, bool withOptions, size_t expectedRows) {
  QuestionReader reader(stmt);
  QuestionsWithOptions out;
  out.questions.reserve(expectedRows);
  if (withOptions) out.options.reserve(expectedRows);
  while (stmt.step()) {
    Question q = reader.read(stmt);
    // Must come before q is moved away below. One push to each vector per row keeps both at the
    // same length, so an index fits both.
    if (withOptions) out.options.push_back(AnswerServiceSqlite::decodeOptions(q).answers);
    out.questions.push_back(std::move(q));
  }
  return out;
}

namespace {

// The rows of the given ids (as UTF-8, bound without copies), in SQLite's order.
QuestionsWithOptions readByIds(SqliteConnection& c, const Utf8Texts& ids, bool withOptions,
                               QuestionFields fields = QuestionFields::All) {
  // Makes one placeholder per id. IN tests membership, so an id given twice still yields its row
  // once, and ids.size() is an upper bound for the rows expected.
  auto stmt = c.prepare(selectQuestions(fields) + QStringLiteral(" WHERE id IN (") +
                        sqlPlaceholders(static_cast<qsizetype>(ids.size())) + QLatin1Char(')'));
  stmt.bindUtf8All(1, ids);
  return readQuestionsWithOptions(stmt, withOptions, ids.size());
}

// The rows of the given ids in the order given: an unknown id is skipped, an id
// given twice comes twice. The ids go in as one JSON array that drives the
// loop (CROSS JOIN keeps it outside), each looked up by the primary key, so
// nothing is sorted or matched up afterwards.
QuestionsWithOptions readByIdsInOrder(SqliteConnection& c, const Utf8Texts& ids, bool withOptions,
                                      QuestionFields fields = QuestionFields::All) {
  const QByteArray array = jsonArrayOf(ids);  // outlives the statement that binds it
  // One placeholder serves any number of ids, so a long list does not meet SQLite's limit on bound
  // parameters. For the ids b, x, b with x unknown, the rows are b, b.
  auto stmt = c.prepare(QStringLiteral("SELECT ") + questionColumns(fields) +
                        QStringLiteral(" FROM (SELECT value AS wantedId FROM json_each(?))"
                                       " CROSS JOIN Question ON Question.id = wantedId"));
  stmt.bindUtf8(1, array);
  return readQuestionsWithOptions(stmt, withOptions, ids.size());
}

}  // namespace

// Makes one forward pass, with `next` at the first row not handed out yet. For ids a, x, b and
// rows a, b: a matches, x is compared with row b and reported missing, then b matches. A row is
// never skipped, so rows in another order would make later ids count as missing. Afterwards the
// vector keeps its length, but the rows handed out have been moved from.
void walkRequestedIds(const QStringList& ids, std::vector<Question>& rows,
                      const std::function<void(qsizetype, Question&&)>& found,
                      const std::function<void(qsizetype)>& missing) {
  const Utf8Texts utf8(ids);  // the bytes readByIdsInOrder bound
  size_t next = 0;
  for (qsizetype k = 0; k < ids.size(); ++k) {
    if (next < rows.size() && rows[next].idUtf8() == utf8[static_cast<size_t>(k)]) {
      // Moving on after each match means that a repeated id needs a second row of its own, which
      // the in-order read supplies.
      found(k, std::move(rows[next++]));
    } else {
      missing(k);
    }
  }
}

// Uses the first row and gives nullopt when there is none.
QCoro::Task<std::optional<Question>> QuestionServiceSqlite::getById(QString id) {
  auto pending = db_->run([id](SqliteConnection& c) {
    return readQuestions(c, QStringLiteral("SELECT * FROM Question WHERE id = ?"), {id});
  });
  auto rows = co_await pending;
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

QCoro::Task<std::vector<Question>> QuestionServiceSqlite::getAllByFiltered(QuestionSelection selection) {
  // Without a condition the SQL would end at WHERE and be invalid, and an empty id list can match
  // nothing, so both answer without going to the database.
  if (selection.isEmpty() || selection.matchesNothing()) co_return std::vector<Question>{};
  auto pending = db_->run([selection](SqliteConnection& c) {
    std::vector<SqlValue> values;
    const QString condition = selection.toSql(values);
    return readQuestions(c, QStringLiteral("SELECT * FROM Question WHERE ") + condition, values);
  });
  auto rows = co_await pending;
  co_return rows;
}

QCoro::Task<std::vector<Question>> QuestionServiceSqlite::getByIds(QStringList ids, QuestionFields fields) {
  if (ids.isEmpty()) co_return std::vector<Question>{};
  auto pending = db_->run([ids, fields](SqliteConnection& c) {
    // A named local, because the statement binds these bytes without copying them and they must
    // last until the rows are read.
    const Utf8Texts utf8(ids);
    return readByIds(c, utf8, false, fields).questions;
  });
  auto rows = co_await pending;
  co_return rows;
}

QCoro::Task<std::vector<Question>> QuestionServiceSqlite::getByIdsInOrder(QStringList ids, QuestionFields fields) {
  if (ids.isEmpty()) co_return std::vector<Question>{};
  auto pending = db_->run([ids, fields](SqliteConnection& c) {
    // The temporary Utf8Texts lives until the end of the full expression, which is after the rows
    // have been read.
    return readByIdsInOrder(c, Utf8Texts(ids), false, fields).questions;
  });
  auto set = co_await pending;
  co_return set;
}

QCoro::Task<QuestionsWithOptions> QuestionServiceSqlite::getByIdsInOrderWithOptions(QStringList ids) {
  if (ids.isEmpty()) co_return QuestionsWithOptions{};
  // The options are decoded inside the lambda, so the awaiting side receives them finished.
  auto pending = db_->run([ids](SqliteConnection& c) { return readByIdsInOrder(c, Utf8Texts(ids), true); });
  auto set = co_await pending;
  co_return set;
}

QCoro::Task<QuestionsWithOptions> QuestionServiceSqlite::getAllByFilteredWithOptions(QuestionSelection selection) {
  if (selection.isEmpty() || selection.matchesNothing()) co_return QuestionsWithOptions{};
  auto pending = db_->run([selection](SqliteConnection& c) {
    std::vector<SqlValue> values;
    const QString condition = selection.toSql(values);
    return readQuestionsWithOptions(c, QStringLiteral("SELECT * FROM Question WHERE ") + condition, values, true);
  });
  auto set = co_await pending;
  co_return set;
}

QCoro::Task<std::vector<Question>> QuestionServiceSqlite::getQuestionBySubject(QString subjectId) {
  auto pending = db_->run([subjectId](SqliteConnection& c) {
    return readQuestions(c, QStringLiteral("SELECT * FROM Question WHERE subjectid = ?") + kClassified, {subjectId});
  });
  auto rows = co_await pending;
  co_return rows;
}

QCoro::Task<std::vector<Question>> QuestionServiceSqlite::searchByTitle(QString subjectId, QString term) {
  auto pending = db_->run([subjectId, term](SqliteConnection& c) { return searchQuestionTitles(c, subjectId, term); });
  auto rows = co_await pending;
  co_return rows;
}

// With filterOldQuestions set, questions with neither a chapter nor a knowledge point are left out
// of the count; otherwise every question of the subject counts.
QCoro::Task<qint64> QuestionServiceSqlite::getQuestionCountBySubject(QString subjectId, bool filterOldQuestions) {
  auto pending = db_->run([subjectId, filterOldQuestions](SqliteConnection& c) -> qint64 {
    QString sql = QStringLiteral("SELECT COUNT(*) as count FROM Question WHERE subjectid = ?");
    if (filterOldQuestions) sql += kClassified;
    auto rows = c.query(sql, {subjectId});
    if (rows.empty()) return 0;
    // get_if gives null for a value that is not an integer, which then counts as 0 instead of
    // throwing.
    const auto* n = std::get_if<qint64>(&rows.front().value(0));
    return n ? *n : 0;
  });
  const qint64 count = co_await pending;
  co_return count;
}

// Filters by the paper alone; the subject plays no part.
QCoro::Task<std::vector<Question>> QuestionServiceSqlite::getQuestionByTestPaper(QString testPaperId) {
  auto pending = db_->run([testPaperId](SqliteConnection& c) {
    return readQuestions(c, QStringLiteral("SELECT * FROM Question WHERE testpaperid = ?"), {testPaperId});
  });
  auto rows = co_await pending;
  co_return rows;
}

QCoro::Task<QHash<QString, qint64>> QuestionServiceSqlite::getQuestionCountsGroupByChapter(QString subjectId) {
  return countsGroupedBy(QuestionCountKey::Chapter, std::move(subjectId));
}

QCoro::Task<QHash<QString, qint64>> QuestionServiceSqlite::getQuestionCountsGroupByPaper(QString subjectId) {
  return countsGroupedBy(QuestionCountKey::TestPaper, std::move(subjectId));
}

// Shared body of the public grouped counts, which differ only in the key they pass.
QCoro::Task<QHash<QString, qint64>> QuestionServiceSqlite::countsGroupedBy(QuestionCountKey key, QString subjectId) {
  auto pending =
      db_->run([key, subjectId](SqliteConnection& c) { return readQuestionCounts(c, key, subjectId); });
  auto counts = co_await pending;
  co_return counts;
}

}  // namespace pellbrook
