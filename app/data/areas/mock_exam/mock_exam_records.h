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
  // The time spent answering; none: from the start to the end. A continued
  // exam spent less than that.
  std::optional<qint64> durationSeconds;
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
  // The paper's questions in paper order; empty when the record does not name them.
  QStringList paper;
  int totalQuestions = 0;  // as the record gives it, 0 when it does not
};

// One question of a result as the answer card numbers it: the paper's
// questions in paper order with the last answer to each (none: unanswered),
// then answers to questions off the paper. A record without its paper gives
// one item per answer, in the server's order.
struct MockExamResultItem {
  int number = 0;  // from 1
  QString questionId;
  std::optional<AnswerResultRecord> answer;
  bool right() const { return answer && answer->result == 1; }
};
std::vector<MockExamResultItem> mockExamResultItems(const MockExamResult& result);

// The figures of a result over the paper's questions: an unanswered question
// is not right, so it counts as wrong.
struct MockExamStatistics {
  int total = 0;
  int correct = 0;     // answered with result 1
  int wrong = 0;       // total − correct
  int unanswered = 0;  // of the wrong ones, those without an answer
  double accuracy = 0.0;  // correct ÷ total in per cent; 0 without questions
  bool operator==(const MockExamStatistics&) const = default;
};
MockExamStatistics mockExamStatistics(const MockExamResult& result);

}  // namespace pellbrook
