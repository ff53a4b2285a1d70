#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

class MessageApiService;

// The signed-in user's messages on the server.
class MessagesService {
 public:
  explicit MessagesService(std::shared_ptr<MessageApiService> messages) : messages_(std::move(messages)) {}

  // How many are unread: the reply's count (countOrZero), so a refusal is 0.
  // A failed request throws.
  QCoro::Task<int> unreadCount();

 private:
  std::shared_ptr<MessageApiService> messages_;
};

// Over the shared client's message endpoints (messageApiServiceProvider).
extern const state::Provider<std::shared_ptr<MessagesService>> messagesServiceProvider;

}  // namespace pellbrook
