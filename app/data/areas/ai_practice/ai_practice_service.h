#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/question_update/questions_api_service.h"
#include "data/areas/ai_practice/ai_practice_request.h"
#include "data/areas/ai_practice/ai_practice_stats.h"
#include "data/areas/attempts/attempts_service.h"

namespace pellbrook {

// AI practice: the ids of a new set, and the user's AI attempts with their
// counts. A refusal throws ServiceError in the server's words, else in the
// fallback each call names.
class AiPracticeService {
 public:
  AiPracticeService(std::shared_ptr<QuestionsApiService> questions, std::shared_ptr<AttemptsService> attempts)
      : questions_(std::move(questions)), attempts_(std::move(attempts)) {}

  // The ids of the set `request` asks for, in order ("加载题目失败";
  // std::invalid_argument when the ids are not a list).
  QCoro::Task<QStringList> questionIds(AiPracticeRequest request);
  // The subject's AI attempts, newest first ("获取AI练习记录失败", "AI练习记录格式错误").
  QCoro::Task<std::vector<PracticeAttempt>> attempts(QString subjectId);
  // The counts of one attempt, read from its detail. Never fails: when the
  // detail cannot be had, the counts its score tells (a failure is logged).
  QCoro::Task<AiPracticeHistorySummary> summaryOf(PracticeAttempt attempt);

 private:
  std::shared_ptr<QuestionsApiService> questions_;
  std::shared_ptr<AttemptsService> attempts_;
};

// Built over the shared client's questions service and the attempts service.
extern const state::Provider<std::shared_ptr<AiPracticeService>> aiPracticeServiceProvider;

}  // namespace pellbrook
