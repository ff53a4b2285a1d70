#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/mock_exam/mock_exam_records.h"

namespace pellbrook {

// One saved choice: the question and the keys picked.
struct MockExamChoice {
  QString questionId;
  QString keys;
  bool operator==(const MockExamChoice&) const = default;
};

// A saved exam as the server keeps it: its questions in paper order, when it
// began and how long it was answered.
struct MockExamSavedPaper {
  QStringList questionIds;
  QDateTime startTime;  // invalid when the server does not say
  qint64 timeSpentSeconds = 0;
};

// The server's side of the mock exam: a saved paper read back, the exam
// handed in, and its result.
class MockExamService {
 public:
  MockExamService(std::shared_ptr<ExamApiService> exams, std::shared_ptr<AnswerApiService> answers)
      : exams_(std::move(exams)), answers_(std::move(answers)) {}

  // The saved exam: its question ids in paper order (its `doSeri`, the ids
  // joined by ",", else the questions of its answers), its start and its
  // duration. Never fails: a failure is logged and gives what was found so far.
  QCoro::Task<MockExamSavedPaper> savedPaper(QString examId);
  // The answers saved under the exam, a later one for a question replacing an
  // earlier; none when the server refuses. A failed request throws.
  QCoro::Task<std::optional<std::vector<MockExamChoice>>> savedAnswers(QString examId);
  // Hands the exam in. A refusal throws ServiceError in the server's words
  // (else "提交失败"); a failed request throws as the client threw it.
  QCoro::Task<> handIn(Json body);
  // The exam and its answers as the server keeps them. A refusal throws in
  // the server's words (else "加载失败"); a reply without its exam throws.
  QCoro::Task<MockExamResult> result(QString examId);

 private:
  std::shared_ptr<ExamApiService> exams_;
  std::shared_ptr<AnswerApiService> answers_;
};

extern const state::Provider<std::shared_ptr<MockExamService>> mockExamServiceProvider;

// Drops the current subject's exam history, so that the entry page reads it
// again (an exam handed in or deleted); false when no subject is chosen.
bool invalidateExamHistoryOfCurrentSubject(state::Container& container);

}  // namespace pellbrook
