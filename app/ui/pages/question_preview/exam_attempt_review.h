#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "data/areas/attempts/attempt_detail.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

struct ExamAttemptEntry {
  AttemptAnswer answer;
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

// The answers of an attempt that name a question, in the server's order.
std::vector<AttemptAnswer> readExamAttemptAnswers(const AttemptDetail& detail);
// The review of an attempt: `exam` its record, `questions` the local
// questions by id (answers whose question is not there are left out),
// `pageTitle` the page's title.
ExamAttemptReview buildExamAttemptReview(const AttemptRecordHeader& exam, const std::vector<AttemptAnswer>& answers,
                                         const std::map<QString, Question>& questions, const QString& pageTitle);

}  // namespace pellbrook
