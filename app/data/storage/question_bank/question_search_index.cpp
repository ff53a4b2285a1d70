#include "data/storage/question_bank/question_search_index.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include "core/errors/app_error.h"
#include "data/storage/question_bank/question_selection.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/question_text_function.h"
#include "data/sqlite/sqlite_connection.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kVersionKey = QStringLiteral("search_index_version");

// The table, its triggers and the first fill. The index holds the titles as
// they read (question_text decodes the ones stored encoded); it keeps no copy
// of them, so a delete gives the text it indexed. Triggers before the fill:
// the whole script is one transaction, so no row can slip between them.
QString buildScript() {
  const QString t = QuestionSearchIndex::kTable;
  return QStringLiteral(
             "DROP TRIGGER IF EXISTS %1_insert;"
             "DROP TRIGGER IF EXISTS %1_delete;"
             "DROP TRIGGER IF EXISTS %1_update;"
             "DROP TABLE IF EXISTS %1;"
             "CREATE VIRTUAL TABLE %1 USING fts5(title, content='', tokenize='trigram');"
             "CREATE TRIGGER %1_insert AFTER INSERT ON Question BEGIN "
             "INSERT INTO %1(rowid, title) VALUES (new.rowid, %2(new.title)); END;"
             "CREATE TRIGGER %1_delete AFTER DELETE ON Question BEGIN "
             "INSERT INTO %1(%1, rowid, title) VALUES ('delete', old.rowid, %2(old.title)); END;"
             "CREATE TRIGGER %1_update AFTER UPDATE OF title ON Question BEGIN "
             "INSERT INTO %1(%1, rowid, title) VALUES ('delete', old.rowid, %2(old.title)); "
             "INSERT INTO %1(rowid, title) VALUES (new.rowid, %2(new.title)); END;"
             "INSERT INTO %1(rowid, title) SELECT rowid, %2(title) FROM Question;"
             "CREATE TABLE IF NOT EXISTS _metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);")
      .arg(t, QString::fromLatin1(kQuestionTextFunction));
}

const QString kResultColumns =
    QStringLiteral("SELECT id, title, type, rightanswer, subjectid, chapterid, knowledgepointid, testpaperid FROM Question WHERE ");

// An FTS5 phrase of the term as written: only the double quote is special
// inside one, and it is doubled.
QString phraseOf(const QString& term) {
  QString phrase = term;
  phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + phrase + QLatin1Char('"');
}

}  // namespace

TitleSearchPath titleSearchPathFor(SqliteConnection& c, const QString& term) {
  if (term.toUcs4().size() < QuestionSearchIndex::kMinimumTermLength) return TitleSearchPath::Scan;
  if (!QuestionSearchIndex::isReady(c)) return TitleSearchPath::Scan;
  // A term that most titles hold (of every subject) gives the index more
  // candidates to look up than the subject has titles to read.
  const SqlRows rows = c.query(QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM %1 WHERE %1 MATCH ? LIMIT ?)")
                                   .arg(QuestionSearchIndex::kTable),
                               {phraseOf(term), qint64(QuestionSearchIndex::kCandidateLimit)});
  const qint64 candidates = rows.empty() ? 0 : sqlValueText(rows.front().value(0)).toLongLong();
  return candidates < QuestionSearchIndex::kCandidateLimit ? TitleSearchPath::Index : TitleSearchPath::Scan;
}

std::vector<Question> searchQuestionTitles(SqliteConnection& c, const QString& subjectId, const QString& term,
                                           std::optional<TitleSearchPath> path) {
  if (term.isEmpty()) return {};
  std::vector<SqlValue> values;
  QString sql = kResultColumns + QuestionSelection::search(subjectId, term).toSql(values);
  // The index gives the rows whose folded trigrams hold the term's: every row
  // the condition above accepts (its ASCII folding is part of the index's
  // Unicode folding) and perhaps a few more, which the condition drops.
  if (path.value_or(titleSearchPathFor(c, term)) == TitleSearchPath::Index) {
    sql += QStringLiteral(" AND rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(QuestionSearchIndex::kTable);
    values.emplace_back(phraseOf(term));
  }
  // The same order on both paths.
  sql += QStringLiteral(" ORDER BY rowid");
  return readQuestions(c, sql, values);
}

bool QuestionSearchIndex::isReady(SqliteConnection& c) {
  try {
    const SqlRows rows = c.query(QStringLiteral("SELECT value FROM _metadata WHERE key = ?"), {kVersionKey});
    return !rows.empty() && sqlValueText(rows.front().value(0)).trimmed() == QString::number(kVersion);
  } catch (const std::exception&) {
    return false;  // no _metadata table yet: not built
  }
}

void QuestionSearchIndex::buildBlocking(SqliteConnection& c) {
  if (isReady(c)) return;
  QElapsedTimer timer;
  timer.start();
  c.transaction([&] {
    c.executeScript(buildScript());
    c.execute(QStringLiteral("INSERT OR REPLACE INTO _metadata (key, value) VALUES (?, ?)"),
              {kVersionKey, QString::number(kVersion)});
  });
  LogUtils::log(QStringLiteral("✅ [SearchIndex] 搜索索引已建立，耗时: %1ms").arg(timer.elapsed()));
}

QuestionSearchIndexBuilder::QuestionSearchIndexBuilder() { pool_.setMaxThreadCount(1); }

QuestionSearchIndexBuilder::~QuestionSearchIndexBuilder() { stop(); }

std::shared_ptr<QuestionSearchIndexBuilder> QuestionSearchIndexBuilder::start(const QString& path) {
  std::shared_ptr<QuestionSearchIndexBuilder> builder(new QuestionSearchIndexBuilder());
  QuestionSearchIndexBuilder* self = builder.get();
  // The pool is the builder's own and stop() waits for it: the task never
  // outlives `self`.
  self->pool_.start([self, path] { self->run(path); });
  return builder;
}

void QuestionSearchIndexBuilder::run(const QString& path) {
  if (stopped_) return;
  try {
    SqliteConnection connection(path, SqliteConnection::Mode::ReadWrite);
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      running_ = connection.handle();
    }
    try {
      // The fill writes more pages than the default cache holds; spilling
      // early would lock the other connection's readers out for the rest of it.
      connection.executeScript(QStringLiteral("PRAGMA cache_size = -65536"));
      QuestionSearchIndex::buildBlocking(connection);
    } catch (const std::exception& e) {
      if (!stopped_) LogUtils::log(QStringLiteral("❌ [SearchIndex] 搜索索引建立失败: ") + errorText(e));
    }
    std::lock_guard lock(mutex_);
    running_ = nullptr;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [SearchIndex] 搜索索引建立失败: ") + errorText(e));
  }
}

void QuestionSearchIndexBuilder::waitForDone() { pool_.waitForDone(); }

void QuestionSearchIndexBuilder::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (running_) sqlite3_interrupt(running_);
  }
  pool_.waitForDone();
}

}  // namespace pellbrook
