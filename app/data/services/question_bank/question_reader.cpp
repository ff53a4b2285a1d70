/*
 * Turns result rows into questions. The constructor matches the model's columns to statement
 * indexes once, and `read` walks those pairs for each row, writing integers straight into their
 * members and gathering texts as stored UTF-8 bytes to hand over together at the end.
 */
#include "data/services/question_bank/question_reader.h"

#include "data/models/row_reader.h"
#include "data/sqlite/sqlite_connection.h"

namespace pellbrook {

QuestionReader::QuestionReader(const SqlStatement& statement) {
  const SqlColumns& columns = statement.columns();
  for (const Question::Column& column : Question::columns()) {
    const int index = columns.indexOf(column.name);
    // An unselected column gets no slot, so its field keeps the default.
    if (index >= 0) slots_.push_back({&column, index});
  }
}

Question QuestionReader::read(const SqlStatement& statement) const {
  using Kind = Question::Column::Kind;
  using Type = SqlStatement::Type;
  Question q;
  Question::StoredTexts texts;
  for (const Slot& slot : slots_) {
    const Question::Column& column = *slot.column;
    const Type type = statement.columnType(slot.index);
    if (type == Type::Null) continue;  // the default
    if (column.kind == Kind::Integer) {
      if (type != Type::Integer) {
        throw RowTypeError(column.name.toString(), QStringLiteral("int?"),
                           row_reader::typeName(statement.column(slot.index)));
      }
      q.*column.integer = statement.columnInt64(slot.index);
      continue;
    }
    if (type != Type::Text) {
      throw RowTypeError(column.name.toString(), QStringLiteral("String?"),
                         row_reader::typeName(statement.column(slot.index)));
    }
    texts.bytes[size_t(column.text)] = statement.columnUtf8(slot.index);
    // Marks the text as stored, which keeps an empty text apart from NULL: text number 2 sets 1u
    // << 2 = 4.
    texts.present |= 1u << column.text;
  }
  q.setStoredTexts(texts);
  return q;
}

}  // namespace pellbrook
