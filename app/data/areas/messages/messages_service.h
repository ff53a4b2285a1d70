#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/messages/message_records.h"
#include "data/areas/paging/paged_list.h"

namespace pellbrook {

class MessageApiService;

// The signed-in user's messages on the server.
class MessagesService {
 public:
  explicit MessagesService(std::shared_ptr<MessageApiService> messages) : messages_(std::move(messages)) {}

  // How many are unread: the reply's count (countOrZero), so a refusal is 0.
  // A failed request throws.
  QCoro::Task<int> unreadCount();
  // One page (from 1) of 20; a refusal throws in the server's words.
  QCoro::Task<std::vector<MessageItem>> page(int page);
  // Marks every message read; the reply says nothing more. A failed request throws.
  QCoro::Task<> markAllRead();
  // Marks the messages `ids` read (a server that reads no body marks them
  // all). A failed request throws.
  QCoro::Task<> markRead(QStringList ids);

 private:
  std::shared_ptr<MessageApiService> messages_;
};

// The message list, page by page (20 a page from page 1; a short page is the
// last), loaded again from the first on a refresh (a refresh during a load
// makes that load's reply stale). A page that arrives with unread messages
// is followed by one request marking those read, not awaited (what was not
// loaded stays unread); `afterMarkedRead` runs when the server took it.
class MessageList : public PagedList<MessageItem> {
 public:
  MessageList(std::shared_ptr<MessagesService> service, std::function<void()> afterMarkedRead);

 protected:
  void pageArrived(std::vector<MessageItem>& items) override;

 private:
  std::shared_ptr<MessagesService> service_;
  std::function<void()> afterMarkedRead_;
};

// Over the shared client's message endpoints (messageApiServiceProvider).
extern const state::Provider<std::shared_ptr<MessagesService>> messagesServiceProvider;

}  // namespace pellbrook
