/*
 * Sends one request per method to the server's practice data endpoints and hands back the
 * ApiResponse unjudged, so callers such as ProfileService must check whether the server agreed.
 */
#include "data/areas/profile/user_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> UserApiService::clearState(const QString& id) {
  return client().post(QStringLiteral("/v1/user/clear-state"), Json{{"type", "removeAnswerResult"}, {"id", toStd(id)}});
}

QCoro::Task<ApiResponse> UserApiService::getDataStats() { return client().get(QStringLiteral("/v1/exams/data-stats")); }

QCoro::Task<ApiResponse> UserApiService::resetData() { return client().post(QStringLiteral("/v1/exams/reset-data")); }

}  // namespace pellbrook
