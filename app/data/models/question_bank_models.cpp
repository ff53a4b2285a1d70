#include "data/models/question_bank_models.h"

#include <cstring>

#include "data/models/row_reader.h"
#include "utils/utf8_text.h"

namespace pellbrook {

bool hasSeveralRightKeys(const QString& rightKeys) {
  int keys = 0;
  for (const QChar ch : rightKeys) {
    if (ch.isLetterOrNumber() && ++keys > 1) return true;
  }
  return false;
}
using namespace row_reader;

Subject Subject::fromMap(const SqlRow& row) {
  Subject s{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkInteger(row, u"enable");
  checkInteger(row, u"isAdvanced");
  return s;
}

Chapter Chapter::fromMap(const SqlRow& row) {
  Chapter c{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"bookurl");
  checkText(row, u"pid");
  return c;
}

KnowledgePoint KnowledgePoint::fromMap(const SqlRow& row) {
  KnowledgePoint k{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"chapterid");
  checkText(row, u"pid");
  return k;
}

TestPaper TestPaper::fromMap(const SqlRow& row) {
  TestPaper t{text(row, u"id"), text(row, u"name"), text(row, u"subjectid"), integer(row, u"duration"),
              integer(row, u"orderNum")};
  checkInteger(row, u"year");
  checkInteger(row, u"score");
  checkInteger(row, u"passScore");
  return t;
}

std::span<const Question::Column> Question::columns() {
  using K = Column::Kind;
  static const Column table[] = {
      {u"id", K::Text, kId},
      {u"title", K::Text, kTitle},
      {u"content", K::OptionalText, kContent},
      {u"type", K::Integer, -1, &Question::type_},
      {u"parse", K::OptionalText, kParse},
      {u"analysis", K::OptionalText, kAnalysis},
      {u"score", K::Integer, -1, &Question::score_},
      {u"rightanswer", K::OptionalText, kRightanswer},
      {u"knowledgepointid", K::OptionalText, kKnowledgepointid},
      {u"knowledgepoint", K::OptionalText, kKnowledgepoint},
      {u"testpaperid", K::OptionalText, kTestpaperid},
      {u"testpaper", K::OptionalText, kTestpaper},
      {u"chapterid", K::OptionalText, kChapterid},
      {u"chapter", K::OptionalText, kChapter},
      {u"subjectid", K::Text, kSubjectid},
      {u"rowVersion", K::Integer, -1, &Question::rowVersion_},
      {u"orderNum", K::Integer, -1, &Question::orderNum_},
      {u"newest", K::Integer, -1, &Question::newest_},
  };
  return table;
}

QString Question::text(TextSlot slot) const { return utf8::toQString(bytes(slot)); }

std::optional<QString> Question::optionalText(TextSlot slot) const {
  if (!(present_ & (1u << slot))) return std::nullopt;
  return utf8::toQString(bytes(slot));
}

void Question::setText(TextSlot slot, const QString& value) { replaceBytes(slot, value.toUtf8(), true); }

void Question::setOptionalText(TextSlot slot, const std::optional<QString>& value) {
  replaceBytes(slot, value ? value->toUtf8() : QByteArray(), value.has_value());
}

void Question::replaceBytes(TextSlot slot, QByteArrayView value, bool present) {
  const qsizetype begin = slot ? ends_[size_t(slot) - 1] : 0;
  const qsizetype end = ends_[size_t(slot)];
  utf8_.replace(begin, end - begin, value);
  const auto delta = static_cast<qint32>(value.size() - (end - begin));
  for (int i = slot; i < kTextSlots; ++i) ends_[size_t(i)] += delta;
  present_ = present ? present_ | (1u << slot) : present_ & ~(1u << slot);
}

void Question::setStoredTexts(const StoredTexts& texts) {
  qsizetype total = 0;
  for (const QByteArrayView& b : texts.bytes) total += b.size();
  QByteArray buffer(total, Qt::Uninitialized);
  char* out = buffer.data();
  qint32 end = 0;
  for (int i = 0; i < kTextSlots; ++i) {
    const QByteArrayView b = texts.bytes[size_t(i)];
    if (!b.isEmpty()) std::memcpy(out + end, b.data(), size_t(b.size()));
    end += static_cast<qint32>(b.size());
    ends_[size_t(i)] = end;
  }
  utf8_ = std::move(buffer);
  present_ = texts.present;
}

Question Question::fromMap(const SqlRow& row) {
  Question q;
  std::array<QByteArray, kTextSlots> utf8;
  StoredTexts texts;
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text:
      case Column::Kind::OptionalText: {
        const std::optional<QString> value = c.kind == Column::Kind::Text
                                                 ? std::optional<QString>(row_reader::text(row, c.name))
                                                 : row_reader::optionalText(row, c.name);
        if (!value) break;
        utf8[size_t(c.text)] = value->toUtf8();
        texts.bytes[size_t(c.text)] = utf8[size_t(c.text)];
        texts.present |= 1u << c.text;
        break;
      }
      case Column::Kind::Integer: q.*c.integer = row_reader::integer(row, c.name); break;
    }
  }
  q.setStoredTexts(texts);
  return q;
}

SqlRow Question::toMap() const {
  static const auto names = [] {
    std::vector<QString> list;
    for (const Column& c : columns()) list.push_back(c.name.toString());
    return std::make_shared<const SqlColumns>(std::move(list));
  }();
  std::vector<SqlValue> values;
  values.reserve(columns().size());
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text: values.emplace_back(text(TextSlot(c.text))); break;
      case Column::Kind::OptionalText: {
        const auto v = optionalText(TextSlot(c.text));
        values.push_back(v ? SqlValue(*v) : SqlValue(std::monostate{}));
        break;
      }
      case Column::Kind::Integer: values.emplace_back(this->*c.integer); break;
    }
  }
  return SqlRow(names, std::move(values));
}

}  // namespace pellbrook
