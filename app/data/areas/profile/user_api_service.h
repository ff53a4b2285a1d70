#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The user's practice data on the server.
class UserApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // Removes the recorded answer result of one question.
  QCoro::Task<ApiResponse> clearState(const QString& id);
  QCoro::Task<ApiResponse> getDataStats();
  QCoro::Task<ApiResponse> resetData();
};

inline const auto userApiServiceProvider = apiServiceOnSharedClient<UserApiService>("userApiServiceProvider");

}  // namespace pellbrook
