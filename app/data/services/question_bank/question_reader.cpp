#include "data/services/question_bank/question_reader.h"

#include <cstring>

#include "data/models/row_reader.h"
#include "data/sqlite/sqlite_connection.h"
#include "utils/utf8_text.h"

namespace pellbrook {

// A small direct-mapped table from UTF-8 bytes to the converted text.
class QuestionReader::SharedTexts {
 public:
  static constexpr qsizetype kLongest = 96;  // longer values are converted every time

  QString get(QByteArrayView bytes) {
    if (bytes.size() > kLongest) return utf8::toQString(bytes);
    quint32 hash = 2166136261u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    Entry& entry = entries_[hash % entries_.size()];
    if (!entry.text.isNull() && entry.bytes.size() == bytes.size() &&
        std::memcmp(entry.bytes.constData(), bytes.data(), size_t(bytes.size())) == 0) {
      return entry.text;
    }
    entry.bytes = bytes.toByteArray();
    entry.text = utf8::toQString(bytes);
    return entry.text;
  }

 private:
  struct Entry {
    QByteArray bytes;
    QString text;
  };
  std::array<Entry, 64> entries_;
};

QuestionReader::QuestionReader(const SqlStatement& statement) {
  const SqlColumns& columns = statement.columns();
  for (const Question::Column& column : Question::columns()) {
    Slot slot{&column, columns.indexOf(column.name), nullptr};
    if (slot.index >= 0 && column.repeats) slot.shared = std::make_unique<SharedTexts>();
    if (column.name == u"content") contentColumn_ = slot.index;
    slots_.push_back(std::move(slot));
  }
}

QuestionReader::~QuestionReader() = default;

Question QuestionReader::read(const SqlStatement& statement) {
  using Kind = Question::Column::Kind;
  using Type = SqlStatement::Type;
  Question q;
  for (Slot& slot : slots_) {
    if (slot.index < 0) continue;
    const Question::Column& column = *slot.column;
    const Type type = statement.columnType(slot.index);
    if (type == Type::Null) continue;  // the field's default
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
    const QByteArrayView bytes = statement.columnUtf8(slot.index);
    QString text = slot.shared ? slot.shared->get(bytes) : utf8::toQString(bytes);
    if (column.kind == Kind::Text) {
      q.*column.text = std::move(text);
    } else {
      q.*column.optionalText = std::move(text);
    }
  }
  return q;
}

}  // namespace pellbrook
