/*
 * Turns each call into one POST with a JSON body and hands back the client's task for the raw
 * ApiResponse. Nothing here looks at a reply: FeatureRequestService awaits the task, decides
 * whether the call succeeded and builds the records. The methods keep no state between calls, so
 * their order does not matter here.
 */
#include "data/areas/feature_requests/feature_request_api_service.h"

#include "core/json/json_fields.h"

namespace pellbrook {

QCoro::Task<ApiResponse> FeatureRequestApiService::getList(int pageIndex, std::optional<int> status,
                                                           const QString& sortBy) {
  // The key goes out even when no status is chosen: 2 is sent as 2 and none as null, so the body
  // has the same four keys either way.
  const Json statusCode = valueOrNull(status);
  return client().post(
      QStringLiteral("/v1/featurerequest"),
      Json{{"PageIndex", pageIndex}, {"PageSize", kPageSize}, {"Status", statusCode}, {"SortBy", toStd(sortBy)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::create(const QString& title, const QString& description,
                                                          const QString& tags) {
  return client().post(QStringLiteral("/v1/featurerequest/create"),
                       Json{{"Title", toStd(title)}, {"Description", toStd(description)}, {"Tags", toStd(tags)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::createComment(const QString& requestId, const QString& content) {
  return client().post(QStringLiteral("/v1/featurerequest/comment/create"),
                       Json{{"RequestId", toStd(requestId)}, {"Content", toStd(content)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::vote(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/vote"), Json{{"RequestId", toStd(requestId)}});
}

// The page is fixed at the first one, 50 comments long. This size is separate from kPageSize,
// which the list's paging rule depends on.
QCoro::Task<ApiResponse> FeatureRequestApiService::getComments(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/comment/list"),
                       Json{{"RequestId", toStd(requestId)}, {"PageIndex", 1}, {"PageSize", 50}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::getDetail(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/detail"), Json{{"RequestId", toStd(requestId)}});
}

}  // namespace pellbrook
