#pragma once

#include <optional>

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Feature requests of the community pages (PascalCase keys).
class FeatureRequestApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // Requests per page of the list; a shorter page is the last.
  static constexpr int kPageSize = 20;

  // `status` none sends JSON null: every status.
  QCoro::Task<ApiResponse> getList(int pageIndex, std::optional<int> status, const QString& sortBy);
  // `tags` is one comma-separated text, sent as it is.
  QCoro::Task<ApiResponse> create(const QString& title, const QString& description, const QString& tags);
  QCoro::Task<ApiResponse> createComment(const QString& requestId, const QString& content);
  QCoro::Task<ApiResponse> vote(const QString& requestId);
  QCoro::Task<ApiResponse> getComments(const QString& requestId);
  QCoro::Task<ApiResponse> getDetail(const QString& requestId);
};

inline const auto featureRequestApiServiceProvider = apiServiceOnSharedClient<FeatureRequestApiService>("featureRequestApiServiceProvider");

}  // namespace pellbrook
