#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/sqlite/sql_row.h"

namespace pellbrook {

class SqliteDatabase;
class QuestionsApiService;

// The outcome of one update: `success` only when rows were written, `failed`
// only when the update broke off; `count` (on success) the question rows written.
struct QuestionUpdateResult {
  bool success = false;
  bool failed = false;
  QString message;
  std::optional<qint64> count;
};

// One column of a server row: the server's value when it sent one, else the
// value a new row starts with.
struct QuestionUpdateColumn {
  QString name;
  SqlValue value;
  bool sent = false;
};
using QuestionUpdateRow = std::vector<QuestionUpdateColumn>;

// A payload renamed to the columns of question.db, table by table.
struct QuestionUpdateRows {
  std::vector<QuestionUpdateRow> chapters;
  std::vector<QuestionUpdateRow> knowledgePoints;
  std::vector<QuestionUpdateRow> testPapers;
  std::vector<QuestionUpdateRow> questions;
};

// Brings one subject of the question bank up to date: fetches every row changed
// since the local highest row version and writes them in one transaction. A row
// that exists already is updated only in the columns the server sent, so what
// the server leaves out (analysis, parent ids, a paper's year or scores) stays.
class QuestionUpdateService {
 public:
  QuestionUpdateService(std::shared_ptr<SqliteDatabase> db, std::shared_ptr<QuestionsApiService> api);

  // Never throws: a failure is the `failed` result, after a console line.
  QCoro::Task<QuestionUpdateResult> checkQuestionUpdate(QString subjectId);

  // The subject's highest local row version as decimal text; "0" without rows.
  static QCoro::Task<QString> lastRowVersion(std::shared_ptr<SqliteDatabase> db, QString subjectId);
  // The payload carried by a list reply's `msg` (an object or its JSON text);
  // none when the bank is up to date. Throws for anything else.
  static std::optional<Json> updatePayload(const Json& reply);
  // Renames the four row lists of a payload; throws on a value of the wrong kind.
  static QuestionUpdateRows processData(const Json& payload);
  // Writes all rows in one transaction; returns the number of question rows.
  static QCoro::Task<qint64> batchWrite(std::shared_ptr<SqliteDatabase> db, QuestionUpdateRows rows);

 private:
  std::shared_ptr<SqliteDatabase> db_;
  std::shared_ptr<QuestionsApiService> api_;
};

// Over the question bank's current handle and the shared client's question
// endpoints; a new handle gives a new service.
extern const state::FutureProvider<std::shared_ptr<QuestionUpdateService>> questionUpdateServiceProvider;

}  // namespace pellbrook
