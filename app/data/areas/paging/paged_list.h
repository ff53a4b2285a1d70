#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/launch.h"
#include "core/errors/app_error.h"

namespace pellbrook {

// The changed() signal of PagedList (a class template cannot declare signals).
class PagedListBase : public QObject {
  Q_OBJECT
 signals:
  void changed();
};

// Where a server list's pages start and how long a full one is.
struct PageRule {
  int firstPage = 1;
  int pageSize = 20;
};

// One page as its fetch gives it: the rows and whether another may follow.
template <class Item>
struct FetchedPage {
  std::vector<Item> items;
  bool hasMore = false;
};

// One page of a list the server hands out by cursor: the rows and the opaque
// cursor of the next page (none after the last).
template <class Item>
struct CursorPage {
  std::vector<Item> items;
  std::optional<QString> nextCursor;
};

// What tells rows apart: their `id` (a row of another shape names its own by
// an overload of pagedListId beside it).
template <class Item>
auto pagedListId(const Item& item) -> decltype((item.id)) {
  return item.id;
}

// Where a paged list stands, whatever its rows: what a page shows of it.
struct PagedListProgress {
  bool isLoading = false;
  bool loadingFromStart = false;  // the load under way is of the first page
  bool hasMore = true;      // another page may follow (by the list's end rule)
  int nextPage = 1;         // the page a load-more asks for
  std::optional<QString> nextCursor;  // a list read by cursor: the cursor a load-more sends
  std::optional<QString> error;  // why the last load failed (the error's text)
  bool moreFailed = false;  // that load was a further page: the pages above stay shown
  bool loadedOnce = false;  // a first page has arrived

  // The failure is the first page's: the page shows its error view, not the rows.
  bool firstPageFailed() const { return error.has_value() && !moreFailed; }
};

template <class Item>
struct PagedListState : PagedListProgress {
  std::vector<Item> items;  // the pages loaded so far, in order
};

// One paged list of a server area. Loads run one at a time. A refresh asked
// for while a load runs makes that load's reply stale (it is never shown)
// and runs once it ends; several such refreshes run once, with what the last
// of them set up. A failed further page keeps the pages shown and waits for
// retry() instead of being asked again by every scroll; a failed first page
// keeps the rows too, for the page to show again after a retry.
//
// Rows are told apart by their `id`. Servers page by offset, so a row added
// at the head of the list between two loads pushes a row already shown onto
// the next page: a further page leaves out every row whose id is shown
// already (a row without an id is always taken), and the new head comes with
// the next refresh. A first page never repeats an id either.
template <class Item>
class PagedList : public PagedListBase {
 public:
  using State = PagedListState<Item>;
  using Fetch = std::function<QCoro::Task<std::vector<Item>>(int page)>;
  using FetchPage = std::function<QCoro::Task<FetchedPage<Item>>(int page)>;
  // The page after `cursor` (none: the first page).
  using FetchAfter = std::function<QCoro::Task<CursorPage<Item>>(std::optional<QString> cursor)>;

  // A list that ends with a page shorter than `rule.pageSize`.
  PagedList(Fetch fetch, PageRule rule)
      : PagedList([fetch = std::move(fetch), size = rule.pageSize](int page) { return untilShort(fetch, size, page); },
                  rule.firstPage) {}
  // A list whose fetch says itself whether another page follows.
  PagedList(FetchPage fetch, int firstPage)
      : fetch_([fetch = std::move(fetch)](int page, const std::optional<QString>&) { return numbered(fetch, page); }),
        firstPage_(firstPage) {
    state_.nextPage = firstPage_;
  }
  // A list read by cursor: each page names where the next one starts, and
  // the last names none.
  explicit PagedList(FetchAfter fetch)
      : fetch_([fetch = std::move(fetch)](int, const std::optional<QString>& cursor) { return afterCursor(fetch, cursor); }) {}

  const State& state() const { return state_; }

  // Rows got elsewhere (a preview) become the first page; the list goes on
  // from `nextPage` or `nextCursor`. A load under way is superseded.
  void seed(std::vector<Item> items, bool hasMore, int nextPage, std::optional<QString> nextCursor = std::nullopt) {
    ++run_;
    State next;
    next.hasMore = hasMore;
    next.nextPage = nextPage;
    next.nextCursor = std::move(nextCursor);
    next.loadedOnce = true;
    appendNew(next.items, std::move(items));
    setState(std::move(next));
  }
  // Forgets every row: the list is as new, nothing asked (a load under way is superseded).
  void clear() {
    ++run_;
    State next;
    next.nextPage = firstPage_;
    setState(std::move(next));
  }

  // The first page again (now, or when the running load ends).
  void refresh() {
    if (state_.isLoading) {
      refreshWaiting_ = true;
      return;
    }
    launch(load(true), QStringLiteral("列表刷新"));
  }
  // The next page, unless a load runs, the last page was short or a further
  // page failed (retry() asks for it again).
  void loadMore() {
    if (state_.isLoading || !state_.hasMore || state_.moreFailed) return;
    launch(load(false), QStringLiteral("列表加载更多"));
  }
  // The page that failed, again.
  void retry() {
    if (!state_.error) return;
    if (!state_.moreFailed) {
      refresh();
      return;
    }
    if (state_.isLoading) return;
    launch(load(false), QStringLiteral("列表重试"));
  }

  // Changes items in place (`change` returns whether it changed one); tells
  // watchers once when any changed.
  void updateItems(const std::function<bool(Item&)>& change) {
    State next = state_;
    bool any = false;
    for (Item& item : next.items) any = change(item) || any;
    if (any) setState(std::move(next));
  }

 protected:
  // A page that arrived, before it is shown: a subclass may adjust its items.
  virtual void pageArrived(std::vector<Item>& items) { Q_UNUSED(items) }

  void setState(State next) {
    state_ = std::move(next);
    emit changed();
  }

 private:
  QCoro::Task<> load(bool fromStart) {
    QPointer<PagedListBase> alive(this);
    while (true) {
      refreshWaiting_ = false;
      const quint64 run = run_;
      const int page = fromStart ? firstPage_ : state_.nextPage;
      const std::optional<QString> cursor = fromStart ? std::nullopt : state_.nextCursor;
      State loading = state_;
      loading.isLoading = true;
      loading.loadingFromStart = fromStart;
      loading.error.reset();
      loading.moreFailed = false;
      setState(std::move(loading));

      Arrived fetched;
      std::optional<QString> failure;
      try {
        auto fetching = fetch_(page, cursor);
        fetched = co_await fetching;
      } catch (...) {
        failure = errorText(std::current_exception());
      }
      if (!alive || run != run_) co_return;  // seeded or cleared meanwhile: this reply is stale
      if (refreshWaiting_) {  // superseded while it ran: this reply is stale
        fromStart = true;
        continue;
      }
      State next = state_;
      next.isLoading = false;
      next.loadingFromStart = false;
      if (failure) {
        next.error = failure;
        next.moreFailed = !fromStart;
      } else {
        std::vector<Item>& items = fetched.items;
        pageArrived(items);
        next.hasMore = fetched.hasMore;
        next.nextPage = page + 1;
        next.nextCursor = fetched.nextCursor;
        next.loadedOnce = true;
        if (fromStart) next.items.clear();
        // Appended to the rows as they stand now: changes made meanwhile stay.
        appendNew(next.items, std::move(items));
      }
      setState(std::move(next));
      co_return;
    }
  }

  static void appendNew(std::vector<Item>& rows, std::vector<Item> arrived) {
    QSet<QString> shown;
    for (const Item& row : rows) {
      const QString& id = pagedListId(row);
      if (!id.isEmpty()) shown.insert(id);
    }
    for (Item& item : arrived) {
      const QString& id = pagedListId(item);
      if (!id.isEmpty()) {
        if (shown.contains(id)) continue;
        shown.insert(id);
      }
      rows.push_back(std::move(item));
    }
  }

  // A page as the list takes it in, however it was asked for.
  struct Arrived {
    std::vector<Item> items;
    bool hasMore = false;
    std::optional<QString> nextCursor;
  };

  static QCoro::Task<Arrived> numbered(FetchPage fetch, int page) {
    auto fetching = fetch(page);
    FetchedPage<Item> fetched = co_await fetching;
    Arrived arrived;
    arrived.items = std::move(fetched.items);
    arrived.hasMore = fetched.hasMore;
    co_return arrived;
  }

  static QCoro::Task<Arrived> afterCursor(FetchAfter fetch, std::optional<QString> cursor) {
    auto fetching = fetch(std::move(cursor));
    CursorPage<Item> page = co_await fetching;
    Arrived arrived;
    arrived.items = std::move(page.items);
    arrived.hasMore = page.nextCursor.has_value();
    arrived.nextCursor = std::move(page.nextCursor);
    co_return arrived;
  }

  static QCoro::Task<FetchedPage<Item>> untilShort(Fetch fetch, int pageSize, int page) {
    auto fetching = fetch(page);
    std::vector<Item> items = co_await fetching;
    const bool more = static_cast<int>(items.size()) >= pageSize;
    co_return FetchedPage<Item>{std::move(items), more};
  }

  std::function<QCoro::Task<Arrived>(int page, const std::optional<QString>& cursor)> fetch_;
  int firstPage_ = 1;
  State state_;
  bool refreshWaiting_ = false;
  quint64 run_ = 0;  // seed() and clear() make the replies of loads under way stale
};

}  // namespace pellbrook
