#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Start-up data and the catalogue lists of a subject.
class InitApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // "/v1/init/<segment>", the segment being a build setting.
  static QString initDataPath();

  QCoro::Task<ApiResponse> getInitData();
  QCoro::Task<ApiResponse> chapterListFlat(const QString& subjectId);
  QCoro::Task<ApiResponse> chapterListTree(const QString& subjectId);
  QCoro::Task<ApiResponse> knowledgePointListFlat(const QString& subjectId);
  QCoro::Task<ApiResponse> knowledgePointListTree(const QString& subjectId);
  QCoro::Task<ApiResponse> testPaperListFlat(const QString& subjectId);
};

inline const auto initApiServiceProvider = apiServiceOnSharedClient<InitApiService>("initApiServiceProvider");

}  // namespace pellbrook
