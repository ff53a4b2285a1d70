/*
 * Three asynchronous calls; even the unread count comes back inside an ApiResponse, for the caller
 * to read out.
 */
#pragma once

#include "data/api/services/endpoint_service.h"

namespace pellbrook {

// The user's notifications.
class MessageApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getMessages(int page);
  QCoro::Task<ApiResponse> markMessagesAsRead();
  QCoro::Task<ApiResponse> getUnreadMessageCount();
};

}  // namespace pellbrook
