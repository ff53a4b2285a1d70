/*
 * Turns the current row of a statement into a Question in two stages: the constructor matches
 * column names to positions once, then read() follows those slots for each row. Statements passed
 * to read() must have the same column layout as the constructor's.
 */
#include "data/storage/question_bank/question_reader.h"

#include <sqlite3.h>

#include "data/models/row_reader.h"
#include "data/sqlite/sqlite_connection.h"

namespace pellbrook {

QuestionReader::QuestionReader(const SqlStatement& statement) {
  const SqlColumns& columns = statement.columns();
  for (const Question::Column& column : Question::columns()) {
    const int index = columns.indexOf(column.name);
    // A column the statement lacks gets no slot and so reads like a NULL.
    if (index >= 0) slots_.push_back({&column, index});
  }
}

Question QuestionReader::read(const SqlStatement& statement) const {
  using Kind = Question::Column::Kind;
  sqlite3_stmt* row = statement.handle();
  Question q;
  Question::StoredTexts texts;
  for (const Slot& slot : slots_) {
    const Question::Column& column = *slot.column;
    const int type = sqlite3_column_type(row, slot.index);
    if (type == SQLITE_NULL) continue;  // the default
    if (column.kind == Kind::Integer) {
      if (type != SQLITE_INTEGER) {
        throw RowTypeError(column.name.toString(), QStringLiteral("int?"),
                           row_reader::typeName(statement.column(slot.index)));
      }
      texts.integers[size_t(column.integer)] = sqlite3_column_int64(row, slot.index);
      continue;
    }
    if (type != SQLITE_TEXT) {
      throw RowTypeError(column.name.toString(), QStringLiteral("String?"),
                         row_reader::typeName(statement.column(slot.index)));
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, slot.index));
    // These views point into SQLite's memory, which the next step invalidates, so setStoredTexts()
    // has to run before then.
    texts.bytes[size_t(column.text)] = QByteArrayView(text, sqlite3_column_bytes(row, slot.index));
    // The bit tells an empty text from NULL: index 3 sets 8.
    texts.present |= 1u << column.text;
  }
  q.setStoredTexts(texts);
  return q;
}

}  // namespace pellbrook
