/*
 * Stores and reads the rows of the note table, each method running its SQL as a database job and
 * awaiting it. Two helpers hold the insert and the update, so the three writing methods set the
 * same columns. A question can have several rows, because addNote() inserts without looking for an
 * earlier one. The lookups by question therefore order by updateTime and keep the newest row.
 */
#include "data/storage/user_data/note_service_sqlite.h"

#include <QDateTime>

#include "data/models/row_reader.h"
#include "data/storage/console_print.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/guid.h"

namespace pellbrook {
namespace {

// Both times get the same value, so a new note takes its place in the newest-first order at once.
void insertNote(SqliteConnection& c, const QString& id, const QString& questionId, const QString& content, qint64 now) {
  c.execute(QStringLiteral("INSERT INTO note (id, questionid, content, createTime, updateTime) VALUES (?, ?, ?, ?, ?)"),
            {id, questionId, content, now, now});
}

// The id is an SqlValue so that one read from a row can be bound again unconverted. createTime
// stays as it was, and an id without a row changes nothing.
void rewriteNote(SqliteConnection& c, const SqlValue& id, const QString& content, qint64 now) {
  c.execute(QStringLiteral("UPDATE note SET content = ?, updateTime = ? WHERE id = ?"), {content, now, id});
}

}  // namespace

// Without a generator the ids come from Guid; a caller that passes its own decides what every new
// id looks like.
NoteServiceSqlite::NoteServiceSqlite(std::shared_ptr<SqliteDatabase> db, IdGenerator newId)
    : db_(std::move(db)), newId_(newId ? std::move(newId) : IdGenerator([] { return Guid::create().text(); })) {}

qint64 NoteServiceSqlite::nowMillis() { return QDateTime::currentMSecsSinceEpoch(); }

QCoro::Task<QString> NoteServiceSqlite::addNote(QString content, QString questionId) {
  consolePrint(QStringLiteral("🔍 [NoteService] 添加草稿纸: questionid=%1, content长度=%2").arg(questionId).arg(content.size()));
  // Id and time are taken before the job is made, so the lambda carries plain values and does not
  // use this object.
  const QString id = newId_();
  const qint64 now = nowMillis();
  auto inserting = db_->run([=](SqliteConnection& c) { insertNote(c, id, questionId, content, now); });
  co_await inserting;
  consolePrint(QStringLiteral("✅ [NoteService] 草稿纸添加成功: id=") + id);
  co_return id;
}

QCoro::Task<> NoteServiceSqlite::updateNote(QString content, QString id) {
  const qint64 now = nowMillis();
  auto updating = db_->run([=](SqliteConnection& c) { rewriteNote(c, id, content, now); });
  co_await updating;
}

QCoro::Task<bool> NoteServiceSqlite::saveQuestionDraft(QString content, QString questionId) {
  // Made before it is known whether a row will be added; when an existing note takes the content,
  // this id is dropped.
  const QString newId = newId_();
  const qint64 now = nowMillis();
  auto saving = db_->transaction([=](SqliteConnection& c) {
    // Older notes of the same question are left untouched, since the newest one alone is looked
    // up.
    const SqlRows rows = c.query(
        QStringLiteral("SELECT id FROM note WHERE questionid = ? ORDER BY updateTime DESC LIMIT 1"), {questionId});
    if (!rows.empty()) {
      // The new updateTime keeps this note the newest, so the next save finds it again.
      rewriteNote(c, rows.front().value(0), content, now);
      return false;
    }
    insertNote(c, newId, questionId, content, now);
    return true;
  });
  const bool added = co_await saving;
  // Logged after the transaction has finished, so the lines do not report an insert that was
  // rolled back.
  if (added) {
    consolePrint(QStringLiteral("🔍 [NoteService] 添加草稿纸: questionid=%1, content长度=%2").arg(questionId).arg(content.size()));
    consolePrint(QStringLiteral("✅ [NoteService] 草稿纸添加成功: id=") + newId);
  }
  co_return added;
}

QCoro::Task<std::optional<Note>> NoteServiceSqlite::getNoteByQuestionId(QString questionId) {
  auto reading = db_->run([questionId](SqliteConnection& c) -> std::optional<Note> {
    const SqlRows rows = c.query(
        QStringLiteral("SELECT * FROM note WHERE questionid = ? ORDER BY updateTime DESC LIMIT 1"), {questionId});
    if (rows.empty()) return std::nullopt;
    return Note::fromMap(rows.front());
  });
  auto note = co_await reading;
  co_return note;
}

QCoro::Task<QHash<QString, Note>> NoteServiceSqlite::getNotesByQuestionIds(QStringList questionIds) {
  // No ids means no notes, answered without a database job.
  if (questionIds.isEmpty()) co_return QHash<QString, Note>{};
  auto reading = db_->run([questionIds](SqliteConnection& c) {
    // The ids come as one JSON array, each looked up by the questionid index:
    // an IN list of a set's 2,000 ids would first be sorted into a table,
    // notes or not. The one-row first table ends the statement before the
    // array is read when there are no notes at all (the usual case).
    const QByteArray ids = jsonArrayOf(Utf8Texts(questionIds));
    // In SQLite, CROSS JOIN fixes the order of the tables: first the one-row check, then the
    // wanted ids, then the notes for each id. A plain JOIN would let the planner reorder them.
    auto stmt = c.prepare(QStringLiteral(
        "SELECT note.* FROM (SELECT 1 FROM note LIMIT 1) CROSS JOIN json_each(?) AS wanted "
        "CROSS JOIN note ON note.questionid = wanted.value ORDER BY note.updateTime DESC"));
    stmt.bindUtf8(1, ids);
    QHash<QString, Note> byQuestion;
    while (stmt.step()) {
      Note note = Note::fromMap(stmt.row());
      // Rows arrive newest first, so the first one seen for a question is the one to keep. With
      // times 30 for A, 20 for B and 10 for A, the result holds A at 30 and B at 20. An id listed
      // twice in the request is absorbed here too.
      if (!byQuestion.contains(note.questionid)) byQuestion.insert(note.questionid, std::move(note));
    }
    return byQuestion;
  });
  auto notes = co_await reading;
  co_return notes;
}

QCoro::Task<QStringList> NoteServiceSqlite::getQuestionIdsWithNotes() {
  consolePrint(QStringLiteral("🔍 [NoteService] 开始查询有笔记的题目ID..."));
  auto readingIds = db_->run([](SqliteConnection& c) { return c.query(QStringLiteral("SELECT DISTINCT questionid FROM note")); });
  SqlRows rows = co_await readingIds;
  consolePrint(QStringLiteral("🔍 [NoteService] SQL查询结果数量: %1").arg(rows.size()));
  // The rows are printed before they are converted, so the log shows the offending row if the loop
  // further down throws.
  QStringList texts;
  for (const auto& row : rows) texts << row.toString();
  consolePrint(QStringLiteral("🔍 [NoteService] SQL查询结果: [") + texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
  QStringList ids;
  for (const auto& row : rows) {
    const SqlValue& v = row.value(0);
    const auto* s = std::get_if<QString>(&v);
    // One questionid that is not text fails the whole call; it is not left out of the list.
    if (!s) throw RowTypeError(QStringLiteral("questionid"), QStringLiteral("String"), row_reader::typeName(v));
    ids << *s;
  }
  consolePrint(QStringLiteral("🔍 [NoteService] 返回的题目ID列表: [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
  co_return ids;
}

// Gives every row, older notes of the same question included. Each row is turned into a Note as it
// is stepped, so no separate set of raw rows is built first.
QCoro::Task<std::vector<Note>> NoteServiceSqlite::getAllNotes() {
  auto reading = db_->run([](SqliteConnection& c) {
    auto stmt = c.prepare(QStringLiteral("SELECT * FROM note ORDER BY updateTime DESC"));
    std::vector<Note> out;
    while (stmt.step()) out.push_back(Note::fromMap(stmt.row()));
    return out;
  });
  auto notes = co_await reading;
  co_return notes;
}

}  // namespace pellbrook
