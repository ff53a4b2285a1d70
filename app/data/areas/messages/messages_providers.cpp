/*
 * Supplies the unread count: the provider ties itself to the signed-in user and passes the service
 * to loadUnreadCount, which logs a thrown failure and answers 0.
 */
#include "data/areas/messages/messages_providers.h"

#include "core/errors/app_error.h"
#include "data/areas/messages/messages_service.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The shared pointer is a parameter by value, so the coroutine itself keeps the service alive
// during the wait.
QCoro::Task<int> loadUnreadCount(std::shared_ptr<MessagesService> messages) {
  try {
    auto counting = messages->unreadCount();
    const int count = co_await counting;
    co_return count;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取未读消息数失败: ") + errorText(std::current_exception()));
    co_return 0;
  }
}

}  // namespace

const state::FutureProvider<int> unreadMessageCountProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      return loadUnreadCount(ref.read(messagesServiceProvider));
    },
    QStringLiteral("unreadMessageCountProvider"));

}  // namespace pellbrook
