/*
 * Fetches messages and the unread count, sends read marks, and drives the paged list. When a page
 * arrives, MessageList collects its unread ids and launches a separate task that marks them and
 * then runs the callback. The service's methods let failures through to their caller, whereas the
 * launched task catches and logs them, since the list does not wait for it.
 */
#include "data/areas/messages/messages_service.h"

#include "core/async/clock.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/messages/message_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<int> MessagesService::unreadCount() {
  auto request = messages_->getUnreadMessageCount();
  const ApiResponse reply = co_await request;
  co_return countOrZero(reply.data, "count");
}

QCoro::Task<std::vector<MessageItem>> MessagesService::page(int page) {
  auto request = messages_->getMessages(page);
  const ApiResponse reply = co_await request;
  const Json data = requireSucceeded(reply.data, QString());
  // The clock is read after the reply is in, so a message without a usable time is dated by its
  // arrival, not by the request.
  co_return readMessagePage(data, AppClock::get().now());
}

QCoro::Task<> MessagesService::markAllRead() {
  auto request = messages_->markMessagesAsRead();
  co_await request;
}

QCoro::Task<> MessagesService::markRead(QStringList ids) {
  auto request = messages_->markMessagesAsRead(ids);
  co_await request;
}

namespace {

// With 30 here, a full page of 20 would pass for a short one and end the list early.
constexpr int kMessagePageSize = 20;

// Owns the service, the ids and the callback by value, so marking can finish after the list that
// started it is gone.
QCoro::Task<> markRead(std::shared_ptr<MessagesService> service, QStringList ids, std::function<void()> after) {
  try {
    auto marking = service->markRead(std::move(ids));
    co_await marking;
  } catch (...) {
    // The badge keeps its count until it is read again.
    LogUtils::log(QStringLiteral("[Messages] 标记已读失败: ") + errorText(std::current_exception()));
    // Leaves before `after`, so a failed request does not trigger the callback.
    co_return;
  }
  // Calling an empty std::function would throw; the test makes the callback optional.
  if (after) after();
}

}  // namespace

// The base is initialised before the members, so the lambda has copied `service` by the time the
// move below empties it.
MessageList::MessageList(std::shared_ptr<MessagesService> service, std::function<void()> afterMarkedRead)
    : PagedList<MessageItem>([service](int page) { return service->page(page); },
                             PageRule{.firstPage = 1, .pageSize = kMessagePageSize}),
      service_(std::move(service)),
      afterMarkedRead_(std::move(afterMarkedRead)) {}

void MessageList::pageArrived(std::vector<MessageItem>& items) {
  QStringList unread;
  for (const MessageItem& item : items) {
    // A message without an id cannot be named in the request. The items themselves are not
    // changed, so they keep the `isRead` the server sent.
    if (!item.isRead && !item.id.isEmpty()) unread << item.id;
  }
  // Without this return, a request naming no message could still mark them all on a server that
  // reads no body.
  if (unread.isEmpty()) return;
  launch(markRead(service_, std::move(unread), afterMarkedRead_), QStringLiteral("消息标记已读"));
}

const state::Provider<std::shared_ptr<MessagesService>> messagesServiceProvider(
    [](state::Ref& ref) { return std::make_shared<MessagesService>(ref.watch(messageApiServiceProvider)); },
    QStringLiteral("messagesServiceProvider"));

}  // namespace pellbrook
