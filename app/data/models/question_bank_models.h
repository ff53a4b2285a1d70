#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "data/sqlite/sql_row.h"

namespace pellbrook {

// Rows of question.db. Plain values with strict readers: a column of the wrong
// type fails the read (RowTypeError). Two records stand for the same row when
// their ids are equal.

// One examination; `name` is level and title with one blank: "中级 软件设计师".
struct Subject {
  QString id;
  QString name;
  qint64 orderNum = 0;
  static Subject fromMap(const SqlRow& row);
};

struct Chapter {
  QString id;
  QString name;
  qint64 orderNum = 0;
  static Chapter fromMap(const SqlRow& row);
};

struct KnowledgePoint {
  QString id;
  QString name;
  qint64 orderNum = 0;
  static KnowledgePoint fromMap(const SqlRow& row);
};

// One past paper; `duration` in minutes.
struct TestPaper {
  QString id;
  QString name;
  QString subjectid;
  qint64 duration = 0;
  qint64 orderNum = 0;
  static TestPaper fromMap(const SqlRow& row);
};

// Question type codes.
enum QuestionType : qint64 { ChoiceQuestion = 0, CaseQuestion = 1, EssayQuestion = 2 };

// Whether a choice question's right keys ("AC", also "A,C") are several: such
// a question is answered by picking options and confirming. Separators and
// blanks are not keys.
bool hasSeveralRightKeys(const QString& rightKeys);

// One row of the Question table, in one buffer (one allocation per row): a
// small header (which texts are present, where each ends, the integer
// columns), then the text columns as the UTF-8 bytes SQLite gave, back to
// back. A text becomes a QString when it is read. A large practice set holds
// thousands of these, so the row costs little more than its stored text. The
// options (`content`) are decoded by whoever shows or checks them
// (`contentUtf8` gives their stored bytes).
struct Question {
  QString id() const { return text(kId); }
  QByteArrayView idUtf8() const { return bytes(kId); }  // as stored, for matching ids without conversion
  void setId(const QString& value) { setText(kId, value); }
  QString title() const { return text(kTitle); }  // the stem (HTML, possibly Base64)
  void setTitle(const QString& value) { setText(kTitle, value); }
  // Options JSON [{key, content}] or the sub-questions.
  std::optional<QString> content() const { return optionalText(kContent); }
  void setContent(const std::optional<QString>& value) { setOptionalText(kContent, value); }
  QByteArrayView contentUtf8() const { return bytes(kContent); }
  qint64 type() const { return integer(kType); }
  void setType(qint64 value) { setInteger(kType, value); }
  std::optional<QString> parse() const { return optionalText(kParse); }  // the analysis, enciphered
  void setParse(const std::optional<QString>& value) { setOptionalText(kParse, value); }
  // A second analysis column, carried as read.
  std::optional<QString> analysis() const { return optionalText(kAnalysis); }
  void setAnalysis(const std::optional<QString>& value) { setOptionalText(kAnalysis, value); }
  qint64 score() const { return integer(kScore); }
  void setScore(qint64 value) { setInteger(kScore, value); }
  std::optional<QString> rightanswer() const { return optionalText(kRightanswer); }  // keys of the right options, "AC"
  void setRightanswer(const std::optional<QString>& value) { setOptionalText(kRightanswer, value); }
  std::optional<QString> knowledgepointid() const { return optionalText(kKnowledgepointid); }
  void setKnowledgepointid(const std::optional<QString>& value) { setOptionalText(kKnowledgepointid, value); }
  std::optional<QString> knowledgepoint() const { return optionalText(kKnowledgepoint); }
  void setKnowledgepoint(const std::optional<QString>& value) { setOptionalText(kKnowledgepoint, value); }
  std::optional<QString> testpaperid() const { return optionalText(kTestpaperid); }
  void setTestpaperid(const std::optional<QString>& value) { setOptionalText(kTestpaperid, value); }
  std::optional<QString> testpaper() const { return optionalText(kTestpaper); }
  void setTestpaper(const std::optional<QString>& value) { setOptionalText(kTestpaper, value); }
  std::optional<QString> chapterid() const { return optionalText(kChapterid); }
  void setChapterid(const std::optional<QString>& value) { setOptionalText(kChapterid, value); }
  std::optional<QString> chapter() const { return optionalText(kChapter); }
  void setChapter(const std::optional<QString>& value) { setOptionalText(kChapter, value); }
  QString subjectid() const { return text(kSubjectid); }
  void setSubjectid(const QString& value) { setText(kSubjectid, value); }
  qint64 rowVersion() const { return integer(kRowVersion); }
  void setRowVersion(qint64 value) { setInteger(kRowVersion, value); }
  qint64 orderNum() const { return integer(kOrderNum); }
  void setOrderNum(qint64 value) { setInteger(kOrderNum, value); }
  qint64 newest() const { return integer(kNewest); }
  void setNewest(qint64 value) { setInteger(kNewest, value); }

  static Question fromMap(const SqlRow& row);
  // The 18 columns in table order; fromMap(toMap()) gives the same values.
  SqlRow toMap() const;

  // The text columns, in table order.
  enum TextSlot : int {
    kId, kTitle, kContent, kParse, kAnalysis, kRightanswer, kKnowledgepointid, kKnowledgepoint,
    kTestpaperid, kTestpaper, kChapterid, kChapter, kSubjectid, kTextSlots
  };
  // The integer columns, in table order.
  enum IntegerSlot : int { kType, kScore, kRowVersion, kOrderNum, kNewest, kIntegerSlots };

  // The columns in table order and where each one goes: the one mapping that
  // fromMap, toMap and the statement reader of the question service share.
  struct Column {
    enum class Kind { Text, OptionalText, Integer };
    QStringView name;
    Kind kind;
    int text = -1;     // the TextSlot of a text column
    int integer = -1;  // the IntegerSlot of an integer column
  };
  static std::span<const Column> columns();

  // Every column at once (a text slot whose bit is not in `present` is NULL):
  // the question copies the texts into its one buffer.
  struct StoredTexts {
    std::array<QByteArrayView, kTextSlots> bytes{};
    quint32 present = 0;
    std::array<qint64, kIntegerSlots> integers{};
  };
  void setStoredTexts(const StoredTexts& texts);

  // What copies of this row share and others do not (its buffer); null for
  // a question with nothing stored.
  const void* rowKey() const { return packed_.isEmpty() ? nullptr : packed_.constData(); }

 private:
  // The header: byte 0 says whether the ends take 2 or 4 bytes each, bytes 1–2
  // the present texts, byte 3 where the texts begin; then the texts' ends
  // (counted from where the texts begin), then the integers (zigzag varints).
  static constexpr qsizetype kWideEnds = 1;
  qsizetype textsBegin() const { return packed_.isEmpty() ? 0 : quint8(packed_.constData()[3]); }
  qint32 endOf(int slot) const {
    if (packed_.isEmpty()) return 0;
    const char* at = packed_.constData() + 4;
    if (packed_.constData()[0] & kWideEnds) {
      quint32 v;
      std::memcpy(&v, at + 4 * slot, 4);
      return qint32(v);
    }
    quint16 v;
    std::memcpy(&v, at + 2 * slot, 2);
    return qint32(v);
  }
  quint32 present() const {
    if (packed_.isEmpty()) return 0;
    quint16 v;
    std::memcpy(&v, packed_.constData() + 1, 2);
    return v;
  }
  QByteArrayView bytes(TextSlot slot) const {
    if (packed_.isEmpty()) return {};
    const qsizetype begin = slot ? endOf(slot - 1) : 0;
    return QByteArrayView(packed_.constData() + textsBegin() + begin, endOf(slot) - begin);
  }
  QString text(TextSlot slot) const;
  std::optional<QString> optionalText(TextSlot slot) const;
  qint64 integer(IntegerSlot slot) const;
  void setText(TextSlot slot, const QString& value);
  void setOptionalText(TextSlot slot, const std::optional<QString>& value);
  void setInteger(IntegerSlot slot, qint64 value);
  // Every column as it is now (the texts viewing this buffer), for a change of one of them.
  StoredTexts stored() const;

  QByteArray packed_;
};

// One answer option, derived from a question's options.
struct Answer {
  QString key;
  QString content;
  qint64 isright = 0;
};

}  // namespace pellbrook
