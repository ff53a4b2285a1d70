/*
 * Declares thin coroutine wrappers for the gold endpoints, each giving the undecoded reply, plus
 * the provider through which GoldService gets its instance on the shared client.
 */
#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Gold coins: rewards and history.
class GoldApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> addForDailyPunch();
  QCoro::Task<ApiResponse> history(int pageIndex);
  QCoro::Task<ApiResponse> addForComment();
  QCoro::Task<ApiResponse> addForDouyin();
};

inline const auto goldApiServiceProvider = apiServiceOnSharedClient<GoldApiService>("goldApiServiceProvider");

}  // namespace pellbrook
