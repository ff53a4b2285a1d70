/*
 * Sends the two favourites requests and logs a short summary of each reply. The reply goes back to
 * the caller as received, so a refusal is not turned into an error here.
 */
#include "data/areas/favorites/favorite_api_service.h"

#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Text for the log only. It is JSON, so a string keeps its quotes, and a missing key looks the
// same as a null value.
QString jsonText(const Json& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return QStringLiteral("null");
  return toQString(data[key].dump());
}

}  // namespace

QCoro::Task<ApiResponse> FavoriteApiService::list(QString subjectId) {
  const QString path = QStringLiteral("/v1/favorites/list/") + pathSegment(subjectId);
  ApiResponse reply = co_await client().get(path);
  // The conditional yields a temporary Json, which the const reference keeps alive to the end of
  // the method. The count logged below is 0 for anything but an array, even for ids sent as one
  // text.
  const Json& ids = reply.data.is_object() && reply.data.contains("questionIds") ? reply.data["questionIds"] : Json();
  LogUtils::log(QStringLiteral("⭐ FavoriteApiService.list: success=") + jsonText(reply.data, "success") +
                QStringLiteral(", questionIds=") + QString::number(ids.is_array() ? ids.size() : 0));
  co_return reply;
}

QCoro::Task<ApiResponse> FavoriteApiService::toggle(QString chapterId, QString knowledgePointId, QString questionId,
                                                    QString subjectId) {
  // The pairs with text keys make this a JSON object. Fields without a value here go out as
  // explicit nulls, not left out.
  Json body{{"questionId", toStd(questionId)},
            {"subjectId", toStd(subjectId)},
            {"chapterId", toStd(chapterId)},
            {"chapterName", nullptr},
            {"knowledgePointId", toStd(knowledgePointId)},
            {"knowledgePointName", nullptr},
            {"testpaperId", nullptr},
            {"testpaperName", nullptr},
            {"tags", nullptr},
            {"remark", nullptr}};
  const QString path = QStringLiteral("/v1/favorites/toggle");
  ApiResponse reply = co_await client().post(path, std::move(body));
  LogUtils::log(QStringLiteral("⭐ FavoriteApiService.toggle: success=") + jsonText(reply.data, "success") +
                QStringLiteral(", isFavorited=") + jsonText(reply.data, "isFavorited"));
  co_return reply;
}

}  // namespace pellbrook
