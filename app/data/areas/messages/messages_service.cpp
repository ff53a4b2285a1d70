#include "data/areas/messages/messages_service.h"

#include "core/async/clock.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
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
  co_return readMessagePage(data, AppClock::get().now());
}

QCoro::Task<> MessagesService::markAllRead() {
  auto request = messages_->markMessagesAsRead();
  co_await request;
}

namespace {

QCoro::Task<FetchedPage<MessageItem>> messagePage(std::shared_ptr<MessagesService> service, int page) {
  auto reading = service->page(page);
  std::vector<MessageItem> items = co_await reading;
  co_return FetchedPage<MessageItem>{std::move(items), false};
}

QCoro::Task<> markRead(std::shared_ptr<MessagesService> service, std::function<void()> after) {
  try {
    auto marking = service->markAllRead();
    co_await marking;
  } catch (...) {
    // The badge keeps its count until it is read again.
    LogUtils::log(QStringLiteral("[Messages] 标记已读失败: ") + errorText(std::current_exception()));
    co_return;
  }
  if (after) after();
}

}  // namespace

MessageList::MessageList(std::shared_ptr<MessagesService> service, std::function<void()> afterMarkedRead)
    : PagedList<MessageItem>([service](int page) { return messagePage(service, page); }, 1),
      service_(std::move(service)),
      afterMarkedRead_(std::move(afterMarkedRead)) {}

void MessageList::pageArrived(std::vector<MessageItem>& items) {
  Q_UNUSED(items)
  launch(markRead(service_, afterMarkedRead_), QStringLiteral("消息标记已读"));
}

const state::Provider<std::shared_ptr<MessagesService>> messagesServiceProvider(
    [](state::Ref& ref) { return std::make_shared<MessagesService>(ref.watch(messageApiServiceProvider)); },
    QStringLiteral("messagesServiceProvider"));

}  // namespace pellbrook
