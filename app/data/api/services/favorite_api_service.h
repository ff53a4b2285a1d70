/*
 * Two asynchronous calls giving an ApiResponse; toggle takes four ids of one type, so a swapped
 * order still compiles.
 */
#pragma once

#include "data/api/services/endpoint_service.h"

namespace pellbrook {

// Favourite questions on the server.
class FavoriteApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> list(QString subjectId);
  QCoro::Task<ApiResponse> toggle(QString chapterId, QString knowledgePointId, QString questionId, QString subjectId);
};

}  // namespace pellbrook
