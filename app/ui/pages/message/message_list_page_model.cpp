/*
 * Keeps a paged message list on screen and turns taps, pulls and scrolling into calls on it.
 * listChanged() copies the list's state into items_ and the row model, while refreshing() reads
 * the list directly. open() looks its row number up in items_, so items_ and the rows must be
 * filled together and in the same order.
 */
#include "ui/pages/message/message_list_page_model.h"

#include "core/async/clock.h"
#include "data/areas/messages/messages_providers.h"
#include "ui/pages/message/message_rows.h"
#include "utils/friendly_error.h"

namespace pellbrook {

MessageListPageModel::MessageListPageModel(QObject* parent) : PagedListPageModel(parent) {}

MessageListPageModel::MessageListPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QObject* parent)
    : PagedListPageModel(std::move(container), router, parent) {
  componentComplete();
}

MessageListPageModel::~MessageListPageModel() = default;

std::shared_ptr<MessageList> MessageListPageModel::makeList() {
  // Held weakly, so the list's callback neither keeps the container alive nor uses it once
  // disposed.
  std::weak_ptr<state::Container> weak = container();
  return std::make_shared<MessageList>(container()->read(messagesServiceProvider), [weak] {
    // The home's badge asks the server again.
    auto c = weak.lock();
    if (c && !c->isDisposed()) c->invalidate(unreadMessageCountProvider);
  });
}

void MessageListPageModel::reload() {
  if (list_) list_->refresh();
}

bool MessageListPageModel::refreshing() const {
  // loadedOnce leaves out the first load, which is not a refresh.
  return list_ && list_->state().isLoading && list_->state().loadedOnce;
}

void MessageListPageModel::listChanged() {
  const auto& s = list_->state();
  items_ = s.items;
  QVariantList rows;
  // One time for the whole pass, so all rows measure their age from the same moment.
  const QDateTime now = AppClock::get().now();
  for (const MessageItem& item : items_) rows.push_back(messageRow(item, now));
  rows_->setRows(rows);
  showList(s, !items_.empty());
  emit changed();
}

void MessageListPageModel::open(int row) {
  if (row < 0 || row >= static_cast<int>(items_.size())) return;
  const MessageTarget target = messageTarget(items_[static_cast<std::size_t>(row)]);
  // A message about nothing that can be opened is only read where it stands.
  if (!target.location.isEmpty() && router()) router()->push(target.location);
}

void MessageListPageModel::released(qreal overshoot) {
  // An empty list ignores the pull.
  if (overshoot >= kPullDistance && !items_.empty()) reload();
}

QString MessageListPageModel::footer() const {
  if (loadingMore()) return QStringLiteral("loading");
  if (moreFailed()) return QStringLiteral("failed");
  return {};
}

void MessageListPageModel::scrolled(qreal distanceToEnd) {
  if (!list_ || distanceToEnd > kLoadMoreDistance) return;
  const auto& s = list_->state();
  // A failed further page waits for "重试".
  if (s.loadedOnce && !s.firstPageFailed()) list_->loadMore();
}

}  // namespace pellbrook
