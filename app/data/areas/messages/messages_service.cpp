#include "data/areas/messages/messages_service.h"

#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"

namespace pellbrook {

QCoro::Task<int> MessagesService::unreadCount() {
  auto request = messages_->getUnreadMessageCount();
  const ApiResponse reply = co_await request;
  co_return countOrZero(reply.data, "count");
}

const state::Provider<std::shared_ptr<MessagesService>> messagesServiceProvider(
    [](state::Ref& ref) { return std::make_shared<MessagesService>(ref.watch(messageApiServiceProvider)); },
    QStringLiteral("messagesServiceProvider"));

}  // namespace pellbrook
