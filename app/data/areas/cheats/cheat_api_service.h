/*
 * Declares the calls that list, open and like articles, adding no state to the base class.
 */
#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Crib sheets.
class CheatApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // `sortBy` is sent as the caller gives it.
  QCoro::Task<ApiResponse> list(const QString& subjectId, const QString& sortBy);
  QCoro::Task<ApiResponse> detail(const QString& id);
  QCoro::Task<ApiResponse> like(const QString& id);
};

}  // namespace pellbrook
