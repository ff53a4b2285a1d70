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
  QString id;
  QString title;                   // the stem (HTML, possibly Base64)
  std::optional<QString> content;  // options JSON [{key, content}] or the sub-questions
  qint64 type = 0;
  std::optional<QString> parse;     // the analysis, enciphered
  std::optional<QString> analysis;  // a second analysis column, carried as read
  qint64 score = 0;
  std::optional<QString> rightanswer;  // keys of the right options, "AC"
  std::optional<QString> knowledgepointid;
  std::optional<QString> knowledgepoint;
  std::optional<QString> testpaperid;
  std::optional<QString> testpaper;
  std::optional<QString> chapterid;
  std::optional<QString> chapter;
  QString subjectid;
  qint64 rowVersion = 0;
  qint64 orderNum = 0;
  qint64 newest = 0;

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
};

// One answer option, derived from a question's options.
struct Answer {
  QString key;
  QString content;
  qint64 isright = 0;
};

}  // namespace pellbrook
