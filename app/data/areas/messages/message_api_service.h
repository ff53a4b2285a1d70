#pragma once

#include <QStringList>

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The user's notifications.
class MessageApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getMessages(int page);
  QCoro::Task<ApiResponse> markMessagesAsRead();
  // The same request naming the messages to mark (`ids`); a server that
  // reads no body marks them all, as before.
  QCoro::Task<ApiResponse> markMessagesAsRead(const QStringList& ids);
  QCoro::Task<ApiResponse> getUnreadMessageCount();
};

inline const auto messageApiServiceProvider = apiServiceOnSharedClient<MessageApiService>("messageApiServiceProvider");

}  // namespace pellbrook
