#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/models/practice_records.h"

namespace pellbrook {

// The title and kind every mock exam is saved under.
inline const QString kMockExamObjectName = QStringLiteral("模拟考试V2");
inline const QString kMockExamAction = QStringLiteral("mock_exam");

// The keys of an answer or of a right answer, each once, sorted ("BA" and
// "A,B" are both "AB"); separators and blanks are not keys.
QString sortedAnswerKeys(const QString& keys);
// Whether `answer` picks exactly the right keys (one or several).
bool answerMatches(const QString& rightKeys, const QString& answer);

// One answer as the exam sends it.
struct MockExamAnswerLine {
  QString id;
  QString questionId;
  QString chapterId;
  QString knowledgePointId;
  int result = 0;  // 1 right, else 0
  QString content;
};

// A whole exam as it is handed in.
struct MockExamSubmission {
  QString examId;
  QString subjectId;
  // A paper of the bank sits under its own id and name; a drawn paper under none and the mock exam's.
  QString testpaperId;
  QString objectName = kMockExamObjectName;
  QDateTime startTime;
  QDateTime endTime;
  int totalQuestions = 0;
  int rightCount = 0;
  int errCount = 0;
  QStringList questionIds;
  std::vector<MockExamAnswerLine> answers;
};

// The upload body, keys in the server's order, `action` last; the settings
// go as JSON text and the duration in whole seconds.
Json mockExamSubmissionBody(const MockExamSubmission& submission);

// A submitted exam as the server reads it back.
struct MockExamResult {
  ExamRecord exam;
  std::vector<AnswerResultRecord> answers;  // in the server's order
};

// The figures of a result, over the answers recorded (not the paper's questions).
struct MockExamStatistics {
  int total = 0;
  int correct = 0;  // result 1
  int wrong = 0;    // result 0
  double accuracy = 0.0;  // correct ÷ total in per cent; 0 without answers
  bool operator==(const MockExamStatistics&) const = default;
};
MockExamStatistics mockExamStatistics(const std::vector<AnswerResultRecord>& answers);

}  // namespace pellbrook
