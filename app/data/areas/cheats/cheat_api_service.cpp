/*
 * Sends the article requests: the list is a POST with its choices in the body, while a single
 * article and a like name the article in the path.
 */
#include "data/areas/cheats/cheat_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> CheatApiService::list(const QString& subjectId, const QString& sortBy) {
  return client().post(QStringLiteral("/v1/cheats"), Json{{"subjectId", toStd(subjectId)}, {"sortBy", toStd(sortBy)}});
}

QCoro::Task<ApiResponse> CheatApiService::detail(const QString& id) {
  return client().get(QStringLiteral("/v1/cheats/") + pathSegment(id));
}

QCoro::Task<ApiResponse> CheatApiService::like(const QString& id) {
  // The request does not say which state is wanted; readCheatLike works that out from the reply.
  return client().post(QStringLiteral("/v1/cheats/") + pathSegment(id) + QStringLiteral("/like"), Json::object());
}

}  // namespace pellbrook
