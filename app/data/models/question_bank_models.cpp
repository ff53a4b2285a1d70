/*
 * Reads question bank rows into records and keeps each question packed in a single byte buffer.
 * The buffer holds a flag byte, two bytes of presence bits, a byte for the header size, the end
 * offset of each text, the integers as varints and last the UTF-8 texts. Getters decode one slot
 * on demand; setters unpack everything into views, change one entry and build a new buffer. The
 * column table drives both fromMap and toMap, so a column is described once for reading and
 * writing.
 */
#include "data/models/question_bank_models.h"

#include <cstring>

#include "data/models/row_reader.h"
#include "utils/utf8_text.h"

namespace pellbrook {

// Counts letters and digits and stops at the second: "AB" and "A,B" give true, while "A", "A," and
// an empty text give false.
bool hasSeveralRightKeys(const QString& rightKeys) {
  int keys = 0;
  for (const QChar ch : rightKeys) {
    if (ch.isLetterOrNumber() && ++keys > 1) return true;
  }
  return false;
}
using namespace row_reader;

// The values are given by position and must follow the order of the fields. enable and isAdvanced
// are only checked; Subject does not keep them.
Subject Subject::fromMap(const SqlRow& row) {
  Subject s{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkInteger(row, u"enable");
  checkInteger(row, u"isAdvanced");
  return s;
}

// subjectid, bookurl and pid are checked but not kept in the chapter.
Chapter Chapter::fromMap(const SqlRow& row) {
  Chapter c{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"bookurl");
  checkText(row, u"pid");
  return c;
}

// As with Chapter, the ids of the parents are checked and then dropped.
KnowledgePoint KnowledgePoint::fromMap(const SqlRow& row) {
  KnowledgePoint k{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"chapterid");
  checkText(row, u"pid");
  return k;
}

// Here subjectid is kept, so it is read and not merely checked like year, score and passScore.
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
  // Static because the returned span only views the table. Text rows name a text slot; integer
  // rows put -1 there and name an integer slot instead. The row order is also the column order of
  // toMap.
  static const Column table[] = {
      {u"id", K::Text, kId},
      {u"title", K::Text, kTitle},
      {u"content", K::OptionalText, kContent},
      {u"type", K::Integer, -1, kType},
      {u"parse", K::OptionalText, kParse},
      {u"analysis", K::OptionalText, kAnalysis},
      {u"score", K::Integer, -1, kScore},
      {u"rightanswer", K::OptionalText, kRightanswer},
      {u"knowledgepointid", K::OptionalText, kKnowledgepointid},
      {u"knowledgepoint", K::OptionalText, kKnowledgepoint},
      {u"testpaperid", K::OptionalText, kTestpaperid},
      {u"testpaper", K::OptionalText, kTestpaper},
      {u"chapterid", K::OptionalText, kChapterid},
      {u"chapter", K::OptionalText, kChapter},
      {u"subjectid", K::Text, kSubjectid},
      {u"rowVersion", K::Integer, -1, kRowVersion},
      {u"orderNum", K::Integer, -1, kOrderNum},
      {u"newest", K::Integer, -1, kNewest},
  };
  return table;
}

namespace {

// Zigzag varints: small numbers of either sign take a byte or two.
int varintSize(quint64 v) {
  // Each byte holds seven bits, so 127 takes one byte and 300 takes two.
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so that small negative numbers stay short. The left shift is
// done unsigned to avoid signed overflow.
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
// The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Low bits go first, and a set high bit means that more follows: 300 becomes 0xAC 0x02. The caller
// must have reserved varintSize(v) bytes.
char* writeVarint(char* out, quint64 v) {
  while (v >= 0x80) {
    *out++ = char(quint8(v) | 0x80);
    v >>= 7;
  }
  *out++ = char(v);
  return out;
}

// Stops at the first byte without the high bit and knows no buffer end, so `in` must point at a
// whole varint from writeVarint.
const char* readVarint(const char* in, quint64& v) {
  v = 0;
  for (int shift = 0;; shift += 7) {
    const quint8 b = quint8(*in++);
    v |= quint64(b & 0x7f) << shift;
    if (!(b & 0x80)) return in;
  }
}

}  // namespace

// Ignores the presence bit, so an absent text reads as empty.
QString Question::text(TextSlot slot) const { return utf8::toQString(bytes(slot)); }

std::optional<QString> Question::optionalText(TextSlot slot) const {
  // A null and an empty text both take zero bytes; only this bit tells them apart.
  if (!(present() & (1u << slot))) return std::nullopt;
  return utf8::toQString(bytes(slot));
}

qint64 Question::integer(IntegerSlot slot) const {
  // A question that was never filled has no buffer, and its integers read as 0.
  if (packed_.isEmpty()) return 0;
  const int endWidth = (packed_.constData()[0] & kWideEnds) ? 4 : 2;
  const char* in = packed_.constData() + 4 + endWidth * kTextSlots;
  quint64 v = 0;
  // Varints differ in length, so slot 2 is reached only by decoding slots 0 and 1 first.
  for (int i = 0; i <= slot; ++i) in = readVarint(in, v);
  return unzigzag(v);
}

// The texts are views into packed_ and hold only until the buffer is replaced.
Question::StoredTexts Question::stored() const {
  StoredTexts texts;
  texts.present = present();
  for (int i = 0; i < kTextSlots; ++i) texts.bytes[size_t(i)] = bytes(TextSlot(i));
  for (int i = 0; i < kIntegerSlots; ++i) texts.integers[size_t(i)] = integer(IntegerSlot(i));
  return texts;
}

// The value always converts to a filled optional, so the presence bit is set even for an empty
// text.
void Question::setText(TextSlot slot, const QString& value) { setOptionalText(slot, value); }

void Question::setOptionalText(TextSlot slot, const std::optional<QString>& value) {
  // Must outlive the setStoredTexts call, because the slot only views these bytes.
  const QByteArray utf8 = value ? value->toUtf8() : QByteArray();
  StoredTexts texts = stored();
  texts.bytes[size_t(slot)] = utf8;
  texts.present = value ? texts.present | (1u << slot) : texts.present & ~(1u << slot);
  setStoredTexts(texts);
}

// Rebuilds the whole buffer since the varint may change length: 63 fits in one byte, 64 needs two.
void Question::setInteger(IntegerSlot slot, qint64 value) {
  StoredTexts texts = stored();
  texts.integers[size_t(slot)] = value;
  setStoredTexts(texts);
}

void Question::setStoredTexts(const StoredTexts& texts) {
  qsizetype total = 0;
  for (const QByteArrayView& b : texts.bytes) total += b.size();
  // The offsets are running totals, so the sum is the largest one: 65,535 bytes still fit in
  // two-byte ends, 65,536 need four.
  const bool wide = total > 0xffff;
  const int endWidth = wide ? 4 : 2;
  qsizetype header = 4 + endWidth * kTextSlots;
  for (qint64 v : texts.integers) header += varintSize(zigzag(v));
  // Built whole before it replaces the buffer: the texts may view the old one.
  QByteArray buffer(header + total, Qt::Uninitialized);
  char* out = buffer.data();
  out[0] = char(wide ? kWideEnds : 0);
  const quint16 present = quint16(texts.present);
  std::memcpy(out + 1, &present, 2);
  // The header size must fit in one byte. With the 13 texts and 5 integers of columns() it is at
  // most 4 + 52 + 50 = 106; more slots raise that.
  out[3] = char(quint8(header));
  char* ends = out + 4;
  char* text = out + header;
  quint32 end = 0;
  for (int i = 0; i < kTextSlots; ++i) {
    const QByteArrayView b = texts.bytes[size_t(i)];
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!b.isEmpty()) std::memcpy(text + end, b.data(), size_t(b.size()));
    // Each end is also the start of the next text: "ab", "" and "c" give 2, 2, 3.
    end += quint32(b.size());
    if (wide) {
      std::memcpy(ends + 4 * i, &end, 4);
    } else {
      const quint16 narrow = quint16(end);
      std::memcpy(ends + 2 * i, &narrow, 2);
    }
  }
  char* ints = ends + endWidth * kTextSlots;
  for (qint64 v : texts.integers) ints = writeVarint(ints, zigzag(v));
  packed_ = std::move(buffer);
}

Question Question::fromMap(const SqlRow& row) {
  Question q;
  // Owns the bytes that `texts` views until setStoredTexts has copied them.
  std::array<QByteArray, kTextSlots> utf8;
  StoredTexts texts;
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text:
      case Column::Kind::OptionalText: {
        const std::optional<QString> value = c.kind == Column::Kind::Text
                                                 ? std::optional<QString>(row_reader::text(row, c.name))
                                                 : row_reader::optionalText(row, c.name);
        // A null column leaves its presence bit clear, so optionalText gives nullopt for it.
        if (!value) break;
        utf8[size_t(c.text)] = value->toUtf8();
        texts.bytes[size_t(c.text)] = utf8[size_t(c.text)];
        texts.present |= 1u << c.text;
        break;
      }
      case Column::Kind::Integer: texts.integers[size_t(c.integer)] = row_reader::integer(row, c.name); break;
    }
  }
  q.setStoredTexts(texts);
  return q;
}

SqlRow Question::toMap() const {
  // Built once and shared by the rows of all questions, so a row carries only its values.
  static const auto names = [] {
    std::vector<QString> list;
    for (const Column& c : columns()) list.push_back(c.name.toString());
    return std::make_shared<const SqlColumns>(std::move(list));
  }();
  std::vector<SqlValue> values;
  values.reserve(columns().size());
  // Walks the same table as the names, which keeps each value under its own column. Absent
  // optional texts become SQL nulls and not empty texts.
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text: values.emplace_back(text(TextSlot(c.text))); break;
      case Column::Kind::OptionalText: {
        const auto v = optionalText(TextSlot(c.text));
        values.push_back(v ? SqlValue(*v) : SqlValue(std::monostate{}));
        break;
      }
      case Column::Kind::Integer: values.emplace_back(integer(IntegerSlot(c.integer))); break;
    }
  }
  return SqlRow(names, std::move(values));
}

}  // namespace pellbrook
