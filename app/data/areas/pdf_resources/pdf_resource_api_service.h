#pragma once

#include "data/api/endpoint_service.h"
#include "data/areas/pdf_resources/pdf_resource_manifest.h"

namespace pellbrook {

// Study materials (PDF and the like). Unlike the other wrappers it reads the
// reply itself (requireSucceededOrUnenveloped) and fails with the server's
// message or its own default.
class PdfResourceApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<PdfResourceManifest> list(QString subjectId);
  // The trimmed download address; fails with "暂无下载链接" when there is none.
  QCoro::Task<QString> getDownloadUrl(QString resourceId);
};

inline const auto pdfResourceApiServiceProvider = apiServiceOnSharedClient<PdfResourceApiService>("pdfResourceApiServiceProvider");

}  // namespace pellbrook
