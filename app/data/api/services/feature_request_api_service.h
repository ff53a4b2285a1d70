/*
 * Six asynchronous calls giving an ApiResponse that the caller must still check for a refusal.
 * Neighbouring parameters are often both QString, such as `status` and `sortBy` or `requestId` and
 * `content`, so their order needs care.
 */
#pragma once

#include "data/api/services/endpoint_service.h"

namespace pellbrook {

// Feature requests of the community pages (PascalCase keys).
class FeatureRequestApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getList(int pageIndex, const QString& status, const QString& sortBy);
  QCoro::Task<ApiResponse> create(const QString& title, const QString& description, const QStringList& tags);
  QCoro::Task<ApiResponse> createComment(const QString& requestId, const QString& content);
  QCoro::Task<ApiResponse> vote(const QString& requestId);
  QCoro::Task<ApiResponse> getComments(const QString& requestId);
  QCoro::Task<ApiResponse> getDetail(const QString& requestId);
};

}  // namespace pellbrook
