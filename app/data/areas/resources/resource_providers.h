#pragma once

#include <QString>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider.h"
#include "data/areas/paging/paged_list.h"
#include "data/areas/resources/resource_records.h"

namespace pellbrook {

class ResourceService;

// What the market lists: a category (none: all) and a search text (none or "": no search).
struct MarketFilter {
  std::optional<QString> categoryId;
  std::optional<QString> title;
  std::optional<QString> categoryName;  // shown beside the list; never sent
};

// The market's list: pages of 10 from page 0 under the current filter; only
// an empty page ends it (a short one does not). A reload (a new filter, a
// refresh) supersedes the load in flight: its late reply is dropped, and the
// next load-more asks for the new filter's page. A failed page is no end:
// `hasMore` and the page index stay, the error waits for retry().
class MarketResourcesNotifier : public PagedList<ResourceItem> {
 public:
  explicit MarketResourcesNotifier(std::shared_ptr<ResourceService> service);

  const MarketFilter& filter() const { return *filter_; }
  // The last page loaded (0 before the first).
  int pageIndex() const { return std::max(0, state().nextPage - 1); }
  // Exactly these values, then the list again from page 0.
  void setFilter(std::optional<QString> categoryId, std::optional<QString> title,
                 std::optional<QString> categoryName = std::nullopt);

 private:
  MarketResourcesNotifier(std::shared_ptr<ResourceService> service, std::shared_ptr<MarketFilter> filter);

  std::shared_ptr<MarketFilter> filter_;  // read by each page's fetch when it starts
};

// The market list; it starts loading when first read and lives with the
// container. Its rows carry `yunPath` for their buyer: the signed-in user's.
extern const state::NotifierProvider<MarketResourcesNotifier> marketResourcesProvider;
// The categories (the same for everyone); a failure lets the pages fall back
// on builtInResourceCategories().
extern const state::FutureProvider<std::vector<ResourceCategory>> resourceCategoriesProvider;
// The signed-in user's uploads and purchases.
extern const state::FutureProvider<std::vector<ResourceItem>> uploadedResourcesProvider;
extern const state::FutureProvider<std::vector<ResourceItem>> purchasedResourcesProvider;

// The categories a page offers: none while they load, the built-in ones when
// the provider failed, else the loaded list (empty when the request failed).
std::optional<std::vector<ResourceCategory>> offeredResourceCategories(
    const state::AsyncValue<std::vector<ResourceCategory>>& loaded);

}  // namespace pellbrook
