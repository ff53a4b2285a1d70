#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// One recorded answer of an attempt, read leniently from whatever keys the
// server used.
struct ExamAttemptAnswer {
  enum class Verdict { Right, Wrong, Unmarked };

  QString questionId;
  QString content;
  Verdict verdict = Verdict::Wrong;

  // The verdict is the first present of `result`, `isright`, `IsRight`: a
  // boolean as it is; 1 or the text "true" (any case) right; 2 (an essay
  // answer, which is never marked) unmarked; anything else wrong. The question
  // id is the first of `questionId`, `questionid`, `QuestionId`, the answer the
  // first of `content`, `myanswer`, `MyAnswer`, as text.
  static ExamAttemptAnswer fromMap(const Json& map);
};

struct ExamAttemptEntry {
  ExamAttemptAnswer answer;
  Question question;
};

struct ExamAttemptReview {
  QString subjectId;
  QString summaryTitle;
  std::vector<ExamAttemptEntry> entries;  // in the server's answer order
  int rightCount = 0;
  int markedCount = 0;  // entries with a verdict (essays have none)

  // Right answers among the marked ones in percent with one decimal, "0%"
  // when none is marked.
  QString accuracyText() const;
  QStringList questionIds() const;
};

// The answers of a detail reply's `answers` list (not a list: none), without
// those that name no question.
std::vector<ExamAttemptAnswer> readExamAttemptAnswers(const Json& answers);
// The review of an attempt: `exam` is the reply's exam map, `questions` the
// local questions by id (answers whose question is not there are left out),
// `pageTitle` the page's title.
ExamAttemptReview buildExamAttemptReview(const Json& exam, const std::vector<ExamAttemptAnswer>& answers,
                                         const std::map<QString, Question>& questions, const QString& pageTitle);

}  // namespace pellbrook
