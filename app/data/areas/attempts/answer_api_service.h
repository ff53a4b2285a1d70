#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Answers recorded on the server.
class AnswerApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> create(Json answer);
  // One page of the subject's wrong-answer book (`pageSize` 20), from page 0.
  QCoro::Task<ApiResponse> wrongQuestions(const QString& subjectId, int pageIndex = 0);
  static constexpr int kWrongQuestionsPageSize = 20;
  QCoro::Task<ApiResponse> listByExam(const QString& examId);
};

inline const auto answerApiServiceProvider = apiServiceOnSharedClient<AnswerApiService>("answerApiServiceProvider");

}  // namespace pellbrook
