#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The study-resource market.
class ResourceApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  // Uploads the file at `filePath` as a multipart form signed with the legacy
  // session; the introduction goes last, after the file.
  QCoro::Task<ApiResponse> create(QString classId, QString filePath, QString price, QString title, QString yunPath,
                                  QString showContent);
  QCoro::Task<ApiResponse> uploaded();
  QCoro::Task<ApiResponse> list(const QString& classId, int pageIndex, const QString& title);
  QCoro::Task<ApiResponse> getClassifies();
  QCoro::Task<ApiResponse> buy(const QString& id);
  QCoro::Task<ApiResponse> purchased();
  // A buyer's report that a bought resource's share no longer works.
  QCoro::Task<ApiResponse> reportInvalid(const QString& id);
};

}  // namespace pellbrook
