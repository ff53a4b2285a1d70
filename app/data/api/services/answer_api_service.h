/*
 * Three asynchronous calls that each give an ApiResponse as it is, leaving the caller to read the
 * server's yes or no.
 */
#pragma once

#include "data/api/services/endpoint_service.h"

namespace pellbrook {

// Answers recorded on the server.
class AnswerApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> create(Json answer);
  QCoro::Task<ApiResponse> wrongQuestions(const QString& subjectId);
  QCoro::Task<ApiResponse> listByExam(const QString& examId);
};

}  // namespace pellbrook
