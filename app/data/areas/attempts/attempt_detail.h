#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

// One attempt as the server reads it back (GET /v1/exams/detail-optimized):
// its record and the answers given. The server and its older versions spell
// the keys in several ways; this is the one place that knows them all.

// One answer of the attempt.
struct AttemptAnswer {
  enum class Verdict { Right, Wrong, Unmarked };

  // False for an element of the list that is not an object: it stays in the
  // list (it was an answer, as the server counts) with every field empty.
  bool isRecord = true;
  QString id;
  // `questionId`, `questionid`, `QuestionId`, as text.
  QString questionId;
  // `subjectId`, `subjectid`, `SubjectId`; `testpaperId`, `testpaperid`, `TestpaperId`; as text.
  QString subjectId;
  QString testpaperId;
  // What was answered: `content`, `myanswer`, `MyAnswer`, `userAnswer`, as text.
  QString content;
  // The first present of `result`, `isright`, `IsRight`: a boolean as 1 or 0,
  // the text "true"/"false" in any case as 1 or 0, a number or a decimal text
  // as its whole part; anything else 0. 1 is right, 2 an essay answer (never
  // marked), anything else wrong.
  qint64 result = 0;
  // When it was given (`useTime`, an ISO 8601 text, in local time); none when
  // absent or no time.
  std::optional<QDateTime> useTime;

  Verdict verdict() const;
  static AttemptAnswer fromMap(const Json& map);
};

// The attempt's record.
struct AttemptRecordHeader {
  QString id;  // `id`, `Id`
  // The first of `subjectId`, `SubjectId`, `subjectid` that is not blank, trimmed.
  QString subjectId;
  // The first of `objectName`, `ObjectName`, `objectname` that is not blank, trimmed.
  QString objectName;
  // The paper it was taken on: `testpaperId`, `TestpaperId`, `testpaperid`, as text.
  QString testpaperId;
  // `totalQuestions`, `TotalQuestions` as a whole number; none when absent or no number.
  std::optional<qint64> totalQuestions;
  // `questionIds`, `QuestionIds` as text: what a practice saved of its set and position.
  QString savedProgress;
  // The question ids in paper order: `doSeri`/`DoSeri`, else `questionIds`/
  // `QuestionIds` (a list, or the ids joined by ","), empty ids left out.
  QStringList paper;

  static AttemptRecordHeader fromMap(const Json& map);
};

struct AttemptDetail {
  // None when the reply carries no `exam` object.
  std::optional<AttemptRecordHeader> exam;
  // In the server's order (a question may be answered more than once).
  std::vector<AttemptAnswer> answers;
  // `answers` is present but not a list (no answers were read).
  bool answersNotAList = false;

  // Some element of `answers` is not an object.
  bool hasNonRecordAnswers() const;
};

// The detail of a reply the server said yes to (its flat body: `exam` and
// `answers` beside `success`). Never throws: what a caller cannot use, it
// checks (`exam`, `answersNotAList`, `isRecord`).
AttemptDetail readAttemptDetail(const Json& body);

// The question ids of an exam record in paper order: its `doSeri`, else its
// `questionIds` (a list, or the ids joined by ","); empty ids are left out.
QStringList paperOrderOf(const Json& exam);

}  // namespace pellbrook
