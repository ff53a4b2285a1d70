#pragma once

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"

namespace pellbrook {

class SqliteConnection;
class SqliteDatabase;

// The read-only catalogues of question.db: chapters, knowledge points,
// subjects and past papers.

class ChapterServiceSqlite {
 public:
  explicit ChapterServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
  QCoro::Task<std::vector<Chapter>> getAll();
  QCoro::Task<std::vector<Chapter>> getChaptersBySubjectId(QString subjectId);
  QCoro::Task<std::optional<Chapter>> getById(QString id);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

class KnowledgePointServiceSqlite {
 public:
  explicit KnowledgePointServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
  QCoro::Task<std::vector<KnowledgePoint>> getAll();
  QCoro::Task<std::vector<KnowledgePoint>> getBySubjectId(QString subjectId);
  QCoro::Task<std::optional<KnowledgePoint>> getById(QString id);
  QCoro::Task<QHash<QString, qint64>> getQuestionCountsGroupByKnowledgePoint(QString subjectId);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

class SubjectServiceSqlite {
 public:
  explicit SubjectServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
  // Ordered by orderNum ascending.
  QCoro::Task<std::vector<Subject>> getAllSubjects();
  // The same rows unread, with console diagnostics.
  QCoro::Task<SqlRows> getAll();
  QCoro::Task<std::optional<Subject>> getById(QString id);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

// A subject's papers and how many of its questions each paper holds (a paper
// without questions has no count).
struct TestPapersWithQuestionCounts {
  std::vector<TestPaper> papers;
  QHash<QString, qint64> questionCounts;
};

class TestPaperServiceSqlite {
 public:
  explicit TestPaperServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
  // Highest orderNum first.
  QCoro::Task<std::vector<TestPaper>> getAll();
  // Lowest orderNum first; an empty list when the table is missing.
  QCoro::Task<std::vector<TestPaper>> getAllBySubjectId(QString subjectId);
  // The same papers with their question counts, in one trip to the database thread.
  QCoro::Task<TestPapersWithQuestionCounts> getAllBySubjectIdWithQuestionCounts(QString subjectId);
  QCoro::Task<std::optional<TestPaper>> getById(QString id);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

// The same reads of a subject's catalogues on the database thread, for a page
// that gathers several into one trip. Ordered by orderNum ascending; no
// TestPaper table reads as no papers.
std::vector<Chapter> readChaptersOfSubject(SqliteConnection& c, const QString& subjectId);
std::vector<KnowledgePoint> readKnowledgePointsOfSubject(SqliteConnection& c, const QString& subjectId);
std::vector<TestPaper> readTestPapersOfSubject(SqliteConnection& c, const QString& subjectId);

}  // namespace pellbrook
