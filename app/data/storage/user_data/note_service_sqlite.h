#pragma once

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/user_data_models.h"

namespace pellbrook {

class SqliteDatabase;

// The draft-paper drawings of the practice screen, one current note per question.
class NoteServiceSqlite {
 public:
  using IdGenerator = std::function<QString()>;
  explicit NoteServiceSqlite(std::shared_ptr<SqliteDatabase> db, IdGenerator newId = {});

  // Returns the new note's id (a UUID v4).
  QCoro::Task<QString> addNote(QString content, QString questionId);
  QCoro::Task<> updateNote(QString content, QString id);
  // Stores a question's drawing: its newest note takes the content, or a new
  // note is added when it has none, in one transaction (two saves of one
  // question never add two notes). True when a note was added.
  QCoro::Task<bool> saveQuestionDraft(QString content, QString questionId);
  // The question's most recently changed note.
  QCoro::Task<std::optional<Note>> getNoteByQuestionId(QString questionId);
  // The newest note of each question that has one.
  QCoro::Task<QHash<QString, Note>> getNotesByQuestionIds(QStringList questionIds);
  QCoro::Task<QStringList> getQuestionIdsWithNotes();
  QCoro::Task<std::vector<Note>> getAllNotes();

  // Milliseconds since the epoch, as stored.
  static qint64 nowMillis();

 private:
  std::shared_ptr<SqliteDatabase> db_;
  IdGenerator newId_;
};

}  // namespace pellbrook
