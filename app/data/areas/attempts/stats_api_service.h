/*
 * Declares the requests for home statistics and filtered history, with the optional filters
 * grouped in one struct, and the provider that makes the service.
 */
#pragma once

#include <optional>

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Statistics and filtered attempt history.
class StatsApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  struct HistoryFilter {
    std::optional<int> limit;  // 50 when not given
    std::optional<QString> name;
  };

  QCoro::Task<ApiResponse> getHomeStats(const QString& subjectId);
  QCoro::Task<ApiResponse> getExamHistoryFiltered(const QString& subjectId, const QString& type,
                                                  HistoryFilter filter = {});
};

// Being inline, this is one object shared by all sources that include the header.
inline const auto statsApiServiceProvider = apiServiceOnSharedClient<StatsApiService>("statsApiServiceProvider");

}  // namespace pellbrook
