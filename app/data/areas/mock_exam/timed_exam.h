#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

#include "core/state/provider.h"
#include "data/areas/mock_exam/mock_exam_records.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// A past paper of the local bank sat against the clock.
struct TimedExamPaper {
  TestPaper paper;
  std::vector<Question> questions;  // the paper's rows in the bank's order
  qint64 durationSeconds() const { return paper.duration * 60; }
};

// The paper and its questions by paper id, kept for the container's life. A
// paper the bank lacks fails with "未找到试卷", one without questions with
// "该试卷还没有题目".
extern const state::FutureProviderFamily<TimedExamPaper, QString> timedExamPaperProvider;

// The timed exam as one hand-in in the mock exam's shape: under the paper's
// id and name, started `elapsedSeconds` before `now`, each answer graded
// against its own question's right keys.
MockExamSubmission timedExamSubmission(const TimedExamPaper& exam, const std::vector<MockExamChoice>& answers,
                                       const QString& examId, qint64 elapsedSeconds, const QDateTime& now);

}  // namespace pellbrook
