#pragma once

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"
#include "data/storage/question_bank/question_selection.h"

namespace pellbrook {

class SqliteDatabase;

// Questions with the options of each (options[i] belongs to questions[i]).
struct QuestionsWithOptions {
  std::vector<Question> questions;
  std::vector<std::vector<Answer>> options;
};

// Which columns a read of questions selects: all of them, or only those a
// list shows and acts on (the others read as empty).
enum class QuestionFields {
  All,
  // A list row: the stem, type, score and chapter name, and the ids a row
  // is filtered by and opened with (favourites, a wrong-answer group).
  ListRow,
  // Only the ids questions are grouped by (wrong answers, notes by group).
  Grouping,
};

// What a subject's questions are counted by.
enum class QuestionCountKey { Chapter, KnowledgePoint, TestPaper };

// "SELECT <the columns> FROM Question".
QString selectQuestions(QuestionFields fields);

// Walks `ids` beside `rows`, their questions as getByIdsInOrder read them (an
// id without a row skipped, one given twice read twice): `found(k, question)`
// for the k-th id when it has a row, its question moved out of `rows`;
// `missing(k)` when it has none. Ids are matched as the UTF-8 bytes they were
// looked up by.
void walkRequestedIds(const QStringList& ids, std::vector<Question>& rows,
                      const std::function<void(qsizetype, Question&&)>& found,
                      const std::function<void(qsizetype)>& missing);

// Reads questions from question.db. Every value is bound as a parameter.
class QuestionServiceSqlite {
 public:
  explicit QuestionServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  QCoro::Task<std::optional<Question>> getById(QString id);
  // The questions a selection picks, in the table's order. An empty selection picks none.
  QCoro::Task<std::vector<Question>> getAllByFiltered(QuestionSelection selection);
  // Ids not found are absent; the order is SQLite's.
  QCoro::Task<std::vector<Question>> getByIds(QStringList ids, QuestionFields fields = QuestionFields::All);
  // In the order of `ids`: unknown ids skipped, an id given twice gives its question twice.
  QCoro::Task<std::vector<Question>> getByIdsInOrder(QStringList ids, QuestionFields fields = QuestionFields::All);
  // The same two with the options of every question, read in the one
  // statement (a practice set needs both).
  QCoro::Task<QuestionsWithOptions> getByIdsInOrderWithOptions(QStringList ids);
  QCoro::Task<QuestionsWithOptions> getAllByFilteredWithOptions(QuestionSelection selection);
  // The subject's classified questions (with a chapter or a knowledge point).
  QCoro::Task<std::vector<Question>> getQuestionBySubject(QString subjectId);
  // The search page's rows: searchQuestionTitles on the database thread.
  QCoro::Task<std::vector<Question>> searchByTitle(QString subjectId, QString term);
  QCoro::Task<qint64> getQuestionCountBySubject(QString subjectId, bool filterOldQuestions);
  QCoro::Task<std::vector<Question>> getQuestionByTestPaper(QString testPaperId);
  QCoro::Task<QHash<QString, qint64>> getQuestionCountsGroupByChapter(QString subjectId);
  QCoro::Task<QHash<QString, qint64>> getQuestionCountsGroupByPaper(QString subjectId);

  const std::shared_ptr<SqliteDatabase>& database() const { return db_; }

 private:
  QCoro::Task<QHash<QString, qint64>> countsGroupedBy(QuestionCountKey key, QString subjectId);
  std::shared_ptr<SqliteDatabase> db_;
};

// The number of the subject's questions per chapter, knowledge point or past
// paper (questions without one are not counted), on the database thread.
QHash<QString, qint64> readQuestionCounts(class SqliteConnection& c, QuestionCountKey key, const QString& subjectId);

// Reads every row of a statement as questions (on the database thread), with
// their options when asked.
std::vector<Question> readQuestions(class SqliteConnection& c, const QString& sql, const std::vector<SqlValue>& values);
QuestionsWithOptions readQuestionsWithOptions(class SqliteConnection& c, const QString& sql,
                                              const std::vector<SqlValue>& values, bool withOptions,
                                              size_t expectedRows = 0);
// The same from a statement already bound.
QuestionsWithOptions readQuestionsWithOptions(class SqlStatement& stmt, bool withOptions, size_t expectedRows = 0);

}  // namespace pellbrook
