/*
 * Adapts GoldService's ledger call to the page shape that PagedList loads.
 */
#include "data/areas/gold/gold_history_list.h"

#include "data/areas/gold/gold_service.h"

namespace pellbrook {
namespace {

// `service` is taken by value so that the coroutine frame keeps the service alive across the wait.
QCoro::Task<FetchedPage<GoldHistoryItem>> historyPage(std::shared_ptr<GoldService> service, int pageIndex) {
  auto reading = service->getHistory(pageIndex);
  GoldHistoryPage page = co_await reading;
  co_return FetchedPage<GoldHistoryItem>{std::move(page.items), page.hasMore};
}

}  // namespace

GoldHistoryList::GoldHistoryList(std::shared_ptr<GoldService> service)
    : PagedList<GoldHistoryItem>([service](int page) { return historyPage(service, page); }, 0) {}

}  // namespace pellbrook
