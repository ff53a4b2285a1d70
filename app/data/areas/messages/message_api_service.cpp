/*
 * Builds the paths and JSON bodies of the notification requests and returns the client's tasks
 * directly, leaving it to the caller to judge the reply.
 */
#include "data/areas/messages/message_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> MessageApiService::getMessages(int page) {
  // The page size has to agree with kMessagePageSize, by which MessageList recognises the last
  // page.
  return client().post(QStringLiteral("/v1/notifications/GetMessages"), Json{{"page", page}, {"pageSize", 20}});
}

QCoro::Task<ApiResponse> MessageApiService::markMessagesAsRead() {
  return client().post(QStringLiteral("/v1/notifications/MarkMessagesAsRead"), Json::object());
}

QCoro::Task<ApiResponse> MessageApiService::markMessagesAsRead(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return client().post(QStringLiteral("/v1/notifications/MarkMessagesAsRead"), Json{{"ids", list}});
}

QCoro::Task<ApiResponse> MessageApiService::getUnreadMessageCount() {
  return client().get(QStringLiteral("/v1/notifications/unread-count"));
}

}  // namespace pellbrook
