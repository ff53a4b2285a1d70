/*
 * Builds the JSON bodies of the feature-request endpoints and posts them through the inherited
 * client. The methods are no coroutines themselves: each body is filled from the reference
 * parameters before the task is returned, so the caller's strings are not needed for it
 * afterwards. Replies are passed on unread.
 */
#include "data/api/services/feature_request_api_service.h"

#include <QStringList>

namespace pellbrook {

QCoro::Task<ApiResponse> FeatureRequestApiService::getList(int pageIndex, const QString& status,
                                                           const QString& sortBy) {
  // The page size is fixed at 20, so a caller moves through the list by `pageIndex` alone.
  return client().post(
      QStringLiteral("/v1/featurerequest"),
      Json{{"PageIndex", pageIndex}, {"PageSize", 20}, {"Status", toStd(status)}, {"SortBy", toStd(sortBy)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::create(const QString& title, const QString& description,
                                                          const QStringList& tags) {
  // Starts as an array so that no tags are sent as `[]`; a default Json would be null.
  Json tagList = Json::array();
  for (const QString& tag : tags) tagList.push_back(toStd(tag));
  return client().post(QStringLiteral("/v1/featurerequest/create"),
                       Json{{"Title", toStd(title)}, {"Description", toStd(description)}, {"Tags", std::move(tagList)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::createComment(const QString& requestId, const QString& content) {
  return client().post(QStringLiteral("/v1/featurerequest/comment/create"),
                       Json{{"RequestId", toStd(requestId)}, {"Content", toStd(content)}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::vote(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/vote"), Json{{"RequestId", toStd(requestId)}});
}

// One page is requested, the first, with a size of 50; the caller has no way to ask for a later
// one.
QCoro::Task<ApiResponse> FeatureRequestApiService::getComments(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/comment/list"),
                       Json{{"RequestId", toStd(requestId)}, {"PageIndex", 1}, {"PageSize", 50}});
}

QCoro::Task<ApiResponse> FeatureRequestApiService::getDetail(const QString& requestId) {
  return client().post(QStringLiteral("/v1/featurerequest/detail"), Json{{"RequestId", toStd(requestId)}});
}

}  // namespace pellbrook
