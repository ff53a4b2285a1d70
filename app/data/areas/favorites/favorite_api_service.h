/*
 * Offers the server's list and toggle calls for favourites, handing back the raw reply for the
 * caller to judge.
 */
#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Favourite questions on the server.
class FavoriteApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> list(QString subjectId);
  // The question id comes third; all four are QString, so swapped arguments still compile.
  QCoro::Task<ApiResponse> toggle(QString chapterId, QString knowledgePointId, QString questionId, QString subjectId);
};

inline const auto favoriteApiServiceProvider = apiServiceOnSharedClient<FavoriteApiService>("favoriteApiServiceProvider");

}  // namespace pellbrook
