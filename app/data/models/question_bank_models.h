#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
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

// One row of the Question table. The text columns are kept as the UTF-8
// bytes SQLite gave, back to back in one buffer (one allocation per row); a
// text becomes a QString when it is read. The options (`content`) are decoded
// by whoever shows or checks them (`contentUtf8` gives their stored bytes).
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
  qint64 type() const { return type_; }
  void setType(qint64 value) { type_ = value; }
  std::optional<QString> parse() const { return optionalText(kParse); }  // the analysis, enciphered
  void setParse(const std::optional<QString>& value) { setOptionalText(kParse, value); }
  // A second analysis column, carried as read.
  std::optional<QString> analysis() const { return optionalText(kAnalysis); }
  void setAnalysis(const std::optional<QString>& value) { setOptionalText(kAnalysis, value); }
  qint64 score() const { return score_; }
  void setScore(qint64 value) { score_ = value; }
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
  qint64 rowVersion() const { return rowVersion_; }
  void setRowVersion(qint64 value) { rowVersion_ = value; }
  qint64 orderNum() const { return orderNum_; }
  void setOrderNum(qint64 value) { orderNum_ = value; }
  qint64 newest() const { return newest_; }
  void setNewest(qint64 value) { newest_ = value; }

  static Question fromMap(const SqlRow& row);
  // The 18 columns in table order; fromMap(toMap()) gives the same values.
  SqlRow toMap() const;

  // The text columns, in table order.
  enum TextSlot : int {
    kId, kTitle, kContent, kParse, kAnalysis, kRightanswer, kKnowledgepointid, kKnowledgepoint,
    kTestpaperid, kTestpaper, kChapterid, kChapter, kSubjectid, kTextSlots
  };

  // The columns in table order and where each one goes: the one mapping that
  // fromMap, toMap and the statement reader of the question service share.
  struct Column {
    enum class Kind { Text, OptionalText, Integer };
    QStringView name;
    Kind kind;
    int text = -1;  // the TextSlot of a text column
    qint64 Question::*integer = nullptr;
  };
  static std::span<const Column> columns();

  // The stored bytes of every text column at once (a slot whose bit is not in
  // `present` is NULL): the question copies them into its one buffer.
  struct StoredTexts {
    std::array<QByteArrayView, kTextSlots> bytes{};
    quint32 present = 0;
  };
  void setStoredTexts(const StoredTexts& texts);

 private:
  QString text(TextSlot slot) const;
  std::optional<QString> optionalText(TextSlot slot) const;
  QByteArrayView bytes(TextSlot slot) const {
    const qsizetype begin = slot ? ends_[size_t(slot) - 1] : 0;
    return QByteArrayView(utf8_.constData() + begin, ends_[size_t(slot)] - begin);
  }
  void setText(TextSlot slot, const QString& value);
  void setOptionalText(TextSlot slot, const std::optional<QString>& value);
  void replaceBytes(TextSlot slot, QByteArrayView value, bool present);

  QByteArray utf8_;
  std::array<qint32, kTextSlots> ends_{};  // where each slot's bytes end in utf8_
  quint32 present_ = 0;                    // the slots that are not NULL
  qint64 type_ = 0;
  qint64 score_ = 0;
  qint64 rowVersion_ = 0;
  qint64 orderNum_ = 0;
  qint64 newest_ = 0;
};

// One answer option, derived from a question's options.
struct Answer {
  QString key;
  QString content;
  qint64 isright = 0;
};

}  // namespace pellbrook
