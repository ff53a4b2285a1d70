#pragma once

#include <QString>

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

struct Question {
  QString id() const { return id_; }
  void setId(QString value) { id_ = std::move(value); }
  QString title() const { return title_; }  // the stem (HTML, possibly Base64)
  void setTitle(QString value) { title_ = std::move(value); }
  std::optional<QString> content() const { return content_; }  // options JSON [{key, content}] or the sub-questions
  void setContent(std::optional<QString> value) { content_ = std::move(value); }
  qint64 type() const { return type_; }
  void setType(qint64 value) { type_ = value; }
  std::optional<QString> parse() const { return parse_; }  // the analysis, enciphered
  void setParse(std::optional<QString> value) { parse_ = std::move(value); }
  std::optional<QString> analysis() const { return analysis_; }  // a second analysis column, carried as read
  void setAnalysis(std::optional<QString> value) { analysis_ = std::move(value); }
  qint64 score() const { return score_; }
  void setScore(qint64 value) { score_ = value; }
  std::optional<QString> rightanswer() const { return rightanswer_; }  // keys of the right options, "AC"
  void setRightanswer(std::optional<QString> value) { rightanswer_ = std::move(value); }
  std::optional<QString> knowledgepointid() const { return knowledgepointid_; }
  void setKnowledgepointid(std::optional<QString> value) { knowledgepointid_ = std::move(value); }
  std::optional<QString> knowledgepoint() const { return knowledgepoint_; }
  void setKnowledgepoint(std::optional<QString> value) { knowledgepoint_ = std::move(value); }
  std::optional<QString> testpaperid() const { return testpaperid_; }
  void setTestpaperid(std::optional<QString> value) { testpaperid_ = std::move(value); }
  std::optional<QString> testpaper() const { return testpaper_; }
  void setTestpaper(std::optional<QString> value) { testpaper_ = std::move(value); }
  std::optional<QString> chapterid() const { return chapterid_; }
  void setChapterid(std::optional<QString> value) { chapterid_ = std::move(value); }
  std::optional<QString> chapter() const { return chapter_; }
  void setChapter(std::optional<QString> value) { chapter_ = std::move(value); }
  QString subjectid() const { return subjectid_; }
  void setSubjectid(QString value) { subjectid_ = std::move(value); }
  qint64 rowVersion() const { return rowVersion_; }
  void setRowVersion(qint64 value) { rowVersion_ = value; }
  qint64 orderNum() const { return orderNum_; }
  void setOrderNum(qint64 value) { orderNum_ = value; }
  qint64 newest() const { return newest_; }
  void setNewest(qint64 value) { newest_ = value; }

  static Question fromMap(const SqlRow& row);
  // The 18 columns in table order; fromMap(toMap()) gives the same values.
  SqlRow toMap() const;

  // The columns in table order and the field each one fills: the one mapping
  // that fromMap, toMap and the statement reader of the question service share.
  struct Column {
    enum class Kind { Text, OptionalText, Integer };
    QStringView name;
    Kind kind;
    QString Question::*text = nullptr;
    std::optional<QString> Question::*optionalText = nullptr;
    qint64 Question::*integer = nullptr;
    // Ids and names of the groups a question belongs to: the same few values
    // come back across a set, so readers may share one copy of each.
    bool repeats = false;
  };
  static std::span<const Column> columns();

 private:
  QString id_;
  QString title_;
  std::optional<QString> content_;
  qint64 type_ = 0;
  std::optional<QString> parse_;
  std::optional<QString> analysis_;
  qint64 score_ = 0;
  std::optional<QString> rightanswer_;
  std::optional<QString> knowledgepointid_;
  std::optional<QString> knowledgepoint_;
  std::optional<QString> testpaperid_;
  std::optional<QString> testpaper_;
  std::optional<QString> chapterid_;
  std::optional<QString> chapter_;
  QString subjectid_;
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
