/*
 * Answers catalogue queries by handing a closure to the database's run(), which calls it with the
 * connection and gives back a task. Plain lists go through list() and lookups by id through
 * first(); both turn rows into models in readAll(). The per-subject reads are free functions on a
 * connection, so a service method and a caller already inside a run() closure share one query. The
 * services hold nothing but the database handle, so their calls need no particular order.
 */
#include "data/storage/question_bank/catalog_services_sqlite.h"

#include "data/storage/console_print.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {
namespace {

// Steps the statement to its end, so the vector keeps the order the SQL asks for. T needs a static
// fromMap() taking a row; if it throws for one row the whole read fails, with no partial list. No
// rows give an empty vector.
template <class T>
std::vector<T> readAll(SqliteConnection& c, const QString& sql, const std::vector<SqlValue>& values = {}) {
  auto stmt = c.prepare(sql);
  stmt.bindAll(values);
  std::vector<T> out;
  while (stmt.step()) out.push_back(T::fromMap(stmt.row()));
  return out;
}

// Not a coroutine: it passes on the task of run(). The closure copies sql and values because this
// function's parameters are gone once it has returned.
template <class T>
QCoro::Task<std::vector<T>> list(std::shared_ptr<SqliteDatabase> db, QString sql,
                                 std::vector<SqlValue> values = {}) {
  return db->run([sql, values](SqliteConnection& c) { return readAll<T>(c, sql, values); });
}

// The parameters are taken by value because a coroutine keeps its own copies across the
// suspension, where a reference could dangle. `sql` is expected to have a single ?, for the id. An
// unknown id gives nullopt; of several rows the first one wins.
template <class T>
QCoro::Task<std::optional<T>> first(std::shared_ptr<SqliteDatabase> db, QString sql, QString id) {
  auto querying = db->run([sql, id](SqliteConnection& c) { return readAll<T>(c, sql, {id}); });
  auto rows = co_await querying;
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

// Reads the first column of the first row by position, so the alias in the SQL does not matter. No
// row, or a value that is not held as an integer (NULL, for one), counts as 0.
qint64 countOf(SqliteConnection& c, const QString& sql, const std::vector<SqlValue>& values = {}) {
  const SqlRows rows = c.query(sql, values);
  if (rows.empty()) return 0;
  const auto* n = std::get_if<qint64>(&rows.front().value(0));
  return n ? *n : 0;
}

// One text for getAllSubjects() and getAll(), which keeps the parsed and the raw list in the same
// order.
const QString kSubjectsSql = QStringLiteral("SELECT * FROM Subject ORDER BY orderNum ASC");

}  // namespace

// --- chapters ---

QCoro::Task<std::vector<Chapter>> ChapterServiceSqlite::getAll() {
  return list<Chapter>(db_, QStringLiteral("SELECT * FROM Chapter ORDER BY orderNum ASC"));
}

std::vector<Chapter> readChaptersOfSubject(SqliteConnection& c, const QString& subjectId) {
  return readAll<Chapter>(c, QStringLiteral("SELECT * FROM Chapter WHERE subjectid = ? ORDER BY orderNum ASC"),
                          {subjectId});
}

QCoro::Task<std::vector<Chapter>> ChapterServiceSqlite::getChaptersBySubjectId(QString subjectId) {
  // The id is captured by value, since the closure may run after this method has returned its
  // task.
  return db_->run([subjectId](SqliteConnection& c) { return readChaptersOfSubject(c, subjectId); });
}

QCoro::Task<std::optional<Chapter>> ChapterServiceSqlite::getById(QString id) {
  return first<Chapter>(db_, QStringLiteral("SELECT * FROM Chapter WHERE id = ?"), id);
}

// --- knowledge points ---

QCoro::Task<std::vector<KnowledgePoint>> KnowledgePointServiceSqlite::getAll() {
  return list<KnowledgePoint>(db_, QStringLiteral("SELECT * FROM KnowledgePoint ORDER BY orderNum ASC"));
}

std::vector<KnowledgePoint> readKnowledgePointsOfSubject(SqliteConnection& c, const QString& subjectId) {
  return readAll<KnowledgePoint>(
      c, QStringLiteral("SELECT * FROM KnowledgePoint WHERE subjectid = ? ORDER BY orderNum ASC"), {subjectId});
}

QCoro::Task<std::vector<KnowledgePoint>> KnowledgePointServiceSqlite::getBySubjectId(QString subjectId) {
  return db_->run([subjectId](SqliteConnection& c) { return readKnowledgePointsOfSubject(c, subjectId); });
}

QCoro::Task<std::optional<KnowledgePoint>> KnowledgePointServiceSqlite::getById(QString id) {
  return first<KnowledgePoint>(db_, QStringLiteral("SELECT * FROM KnowledgePoint WHERE id = ?"), id);
}

// The grouping is done by readQuestionCounts(), keyed here by knowledge point; the past papers use
// the same function with their own key.
QCoro::Task<QHash<QString, qint64>> KnowledgePointServiceSqlite::getQuestionCountsGroupByKnowledgePoint(
    QString subjectId) {
  auto counting = db_->run([subjectId](SqliteConnection& c) {
    return readQuestionCounts(c, QuestionCountKey::KnowledgePoint, subjectId);
  });
  auto counts = co_await counting;
  co_return counts;
}

// --- subjects ---

QCoro::Task<std::vector<Subject>> SubjectServiceSqlite::getAllSubjects() { return list<Subject>(db_, kSubjectsSql); }

// Awaits the query itself instead of returning its task: a failed query throws at the co_await,
// and only there can the catch below see it.
QCoro::Task<SqlRows> SubjectServiceSqlite::getAll() {
  try {
    consolePrint(QStringLiteral("📚 [SubjectService] 开始查询科目..."));
    consolePrint(QStringLiteral("📚 [SubjectService] 数据库路径: ") + db_->path());
    auto readingSubjects = db_->run([](SqliteConnection& c) { return c.query(kSubjectsSql); });
    SqlRows rows = co_await readingSubjects;
    consolePrint(QStringLiteral("📚 [SubjectService] 查询成功，找到 %1 个科目").arg(rows.size()));
    // An empty table is a normal result, and front() on it would be undefined behaviour.
    if (!rows.empty()) consolePrint(QStringLiteral("📚 [SubjectService] 第一个科目: ") + rows.front().toString());
    co_return rows;
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("❌ [SubjectService] 查询科目失败: ") + errorText(e));
    // Logging does not replace the error: the caller can still tell a failed query from a list
    // without subjects.
    throw;
  }
}

QCoro::Task<std::optional<Subject>> SubjectServiceSqlite::getById(QString id) {
  return first<Subject>(db_, QStringLiteral("SELECT * FROM Subject WHERE id = ?"), id);
}

// --- past papers ---

QCoro::Task<std::vector<TestPaper>> TestPaperServiceSqlite::getAll() {
  return list<TestPaper>(db_, QStringLiteral("SELECT * FROM TestPaper ORDER BY orderNum DESC"));
}

// Runs on the connection it is given, so it must be called from inside a run() closure or by
// another holder of the connection. The console lines trace the steps and do not alter the result.
std::vector<TestPaper> readTestPapersOfSubject(SqliteConnection& c, const QString& subjectId) {
  consolePrint(QStringLiteral("=== TestPaperService.getAllBySubjectId ==="));
  consolePrint(QStringLiteral("Subject ID: ") + subjectId);
  const bool exists = c.tableExists(QStringLiteral("TestPaper"));
  consolePrint(QStringLiteral("TestPaper table exists: ") + (exists ? QStringLiteral("true") : QStringLiteral("false")));
  // Without this return the SELECT below would fail on the missing table and throw.
  if (!exists) {
    consolePrint(QStringLiteral("ERROR: TestPaper table not found!"));
    return {};
  }
  const SqlRows rows =
      c.query(QStringLiteral("SELECT * FROM TestPaper WHERE subjectid = ? ORDER BY orderNum ASC"), {subjectId});
  consolePrint(QStringLiteral("Query executed. Rows returned: %1").arg(rows.size()));
  // Extra queries for the console, made only when the subject has no papers. With 12 papers that
  // all belong to other subjects they print a total of 12, a count of 0 and the subject ids in
  // use, which shows whether the table is empty or the id does not match.
  if (rows.empty()) {
    consolePrint(QStringLiteral("Total rows in TestPaper: %1")
                     .arg(countOf(c, QStringLiteral("SELECT COUNT(*) as count FROM TestPaper"))));
    consolePrint(QStringLiteral("Rows with subjectid=%1: %2")
                     .arg(subjectId)
                     .arg(countOf(c, QStringLiteral("SELECT COUNT(*) as count FROM TestPaper WHERE subjectid = ?"),
                                  {subjectId})));
    consolePrint(QStringLiteral("Unique subjectids in TestPaper:"));
    for (const auto& row : c.query(QStringLiteral("SELECT DISTINCT subjectid FROM TestPaper"))) {
      consolePrint(QStringLiteral("  - ") + sqlValueText(row.value(0)));
    }
  }
  std::vector<TestPaper> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(TestPaper::fromMap(row));
  consolePrint(QStringLiteral("Parsed %1 TestPaper objects").arg(out.size()));
  return out;
}

// Awaits inside the try for the same reason as SubjectServiceSqlite::getAll(): the error has to
// surface here to be logged before it goes on to the caller.
QCoro::Task<std::vector<TestPaper>> TestPaperServiceSqlite::getAllBySubjectId(QString subjectId) {
  try {
    auto readingPapers = db_->run([subjectId](SqliteConnection& c) { return readTestPapersOfSubject(c, subjectId); });
    auto papers = co_await readingPapers;
    co_return papers;
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("ERROR in getAllBySubjectId: ") + errorText(e));
    throw;
  }
}

QCoro::Task<TestPapersWithQuestionCounts> TestPaperServiceSqlite::getAllBySubjectIdWithQuestionCounts(
    QString subjectId) {
  // Braced initialisation evaluates left to right, so the papers are read before the counts, both
  // in the same closure. If either read throws, the caller gets neither. Without a TestPaper table
  // the papers are empty, but the counts are still queried.
  return db_->run([subjectId](SqliteConnection& c) {
    return TestPapersWithQuestionCounts{readTestPapersOfSubject(c, subjectId),
                                        readQuestionCounts(c, QuestionCountKey::TestPaper, subjectId)};
  });
}

QCoro::Task<std::optional<TestPaper>> TestPaperServiceSqlite::getById(QString id) {
  return first<TestPaper>(db_, QStringLiteral("SELECT * FROM TestPaper WHERE id = ?"), id);
}

}  // namespace pellbrook
