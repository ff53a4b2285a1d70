#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/feature_requests/feature_request_records.h"

namespace pellbrook {

class FeatureRequestApiService;

// The feature-request wall on the server: one method per call. Each decides
// yes or no by the server's `success` and returns records or throws (a
// refusal in the server's words); arguments go out as they are given.
class FeatureRequestService {
 public:
  explicit FeatureRequestService(std::shared_ptr<FeatureRequestApiService> api) : api_(std::move(api)) {}

  // One page (1-based) in the order of `sortBy`; `status` none: every status.
  QCoro::Task<std::vector<FeatureRequest>> list(int page, QString sortBy, std::optional<int> status = std::nullopt);
  QCoro::Task<FeatureRequest> detail(QString requestId);
  // Gives or withdraws the user's support: the server toggles it.
  QCoro::Task<> vote(QString requestId);
  QCoro::Task<std::vector<FeatureRequestComment>> comments(QString requestId);
  QCoro::Task<> comment(QString requestId, QString content);
  QCoro::Task<> create(QString title, QString description, QString tags);

 private:
  std::shared_ptr<FeatureRequestApiService> api_;
};

// Over the shared client's wrapper (featureRequestApiServiceProvider).
extern const state::Provider<std::shared_ptr<FeatureRequestService>> featureRequestServiceProvider;

}  // namespace pellbrook
