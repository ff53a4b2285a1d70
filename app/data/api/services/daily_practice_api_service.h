#pragma once

#include "data/api/services/endpoint_service.h"

namespace pellbrook {

// The daily check-in programme on the server.
class DailyPracticeApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // Completes the day's set; the caller unwraps the reply.
  QCoro::Task<ApiResponse> complete(const QString& dailyPracticeId, const QString& examId);
};

}  // namespace pellbrook
