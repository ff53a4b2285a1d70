/*
 * Connects the market list, the categories and the user's own resource lists to providers built on
 * ResourceService. The market list fetches through marketPage() with a filter object that the
 * notifier and its fetch closure share, so setFilter() changes what the next load asks for. The
 * lists that depend on the user call belongsToSignedInUser() before anything else; the categories
 * do not.
 */
#include "data/areas/resources/resource_providers.h"

#include "core/async/holding.h"
#include "data/areas/resources/resource_service.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {
namespace {

constexpr int kFirstMarketPage = 0;

// Service and filter are taken by value: the coroutine keeps the service alive until the reply is
// in, and a setFilter() in the meantime does not change a page already under way.
QCoro::Task<FetchedPage<ResourceItem>> marketPage(std::shared_ptr<ResourceService> service, MarketFilter filter,
                                                  int pageIndex) {
  auto reading = service->getResources(filter.categoryId, pageIndex, filter.title);
  std::vector<ResourceItem> items = co_await reading;
  // This has to be read before `items` is moved into the result. A page of 3 rows still gives
  // true; only a page without rows gives false.
  const bool more = !items.empty();
  co_return FetchedPage<ResourceItem>{std::move(items), more};
}

}  // namespace

// The filter is created here so that the private constructor can give one object to both the fetch
// closure and `filter_`. The base class is built before `filter_`, so the closure could not take
// it from the member.
MarketResourcesNotifier::MarketResourcesNotifier(std::shared_ptr<ResourceService> service)
    : MarketResourcesNotifier(std::move(service), std::make_shared<MarketFilter>()) {}

MarketResourcesNotifier::MarketResourcesNotifier(std::shared_ptr<ResourceService> service,
                                                 std::shared_ptr<MarketFilter> filter)
    : PagedList<ResourceItem>(
          [service = std::move(service), filter](int page) { return marketPage(service, *filter, page); },
          kFirstMarketPage),
      filter_(std::move(filter)) {}

void MarketResourcesNotifier::setFilter(std::optional<QString> categoryId, std::optional<QString> title,
                                        std::optional<QString> categoryName) {
  // A category name means nothing without its id, so it is dropped when all categories are listed.
  // The new values are then written into the shared object; pointing `filter_` at another one
  // would leave the fetch closure with the old filter.
  if (!categoryId) categoryName.reset();
  *filter_ = MarketFilter{std::move(categoryId), std::move(title), std::move(categoryName)};
  // Comes after the assignment, because the reload reads the filter when its fetch starts.
  refresh();
}

const state::NotifierProvider<MarketResourcesNotifier> marketResourcesProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      auto market = std::make_shared<MarketResourcesNotifier>(ref.watch(resourceServiceProvider));
      market->refresh();
      return market;
    },
    QStringLiteral("marketResourcesProvider"));

const state::FutureProvider<std::vector<ResourceCategory>> resourceCategoriesProvider(
    [](state::Ref& ref) {
      auto service = ref.watch(resourceServiceProvider);
      return holding(service, service->getCategories());
    },
    QStringLiteral("resourceCategoriesProvider"));

const state::FutureProvider<std::vector<ResourceItem>> uploadedResourcesProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      auto service = ref.watch(resourceServiceProvider);
      return holding(service, service->getUploadedResources());
    },
    QStringLiteral("uploadedResourcesProvider"));

const state::FutureProvider<std::vector<ResourceItem>> purchasedResourcesProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      auto service = ref.watch(resourceServiceProvider);
      return holding(service, service->getPurchasedResources());
    },
    QStringLiteral("purchasedResourcesProvider"));

std::optional<std::vector<ResourceCategory>> offeredResourceCategories(
    const state::AsyncValue<std::vector<ResourceCategory>>& loaded) {
  // Loading is tested first, so nothing is offered until the load settles. Only an error brings in
  // the built-in list; a loaded list is passed on even when it is empty.
  if (loaded.isLoading()) return std::nullopt;
  if (loaded.hasError()) return builtInResourceCategories();
  return loaded.value();
}

}  // namespace pellbrook
