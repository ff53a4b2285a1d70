#include "ui/pages/resource_market/resource_market_page_model.h"

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/resource_market/resource_rows.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

ResourceMarketPageModel::ResourceMarketPageModel(QObject* parent) : PageModel(parent) {}

ResourceMarketPageModel::ResourceMarketPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 int tab, QObject* parent)
    : PageModel(std::move(container), router, parent), tab_(clampedTab(tab)) {
  componentComplete();
}

ResourceMarketPageModel::~ResourceMarketPageModel() = default;

int ResourceMarketPageModel::clampedTab(int tab) { return std::clamp(tab, 0, 2); }

void ResourceMarketPageModel::setTab(int tab) {
  const int clamped = clampedTab(tab);
  if (clamped == tab_) return;
  tab_ = clamped;
  emit tabChanged();
}

void ResourceMarketPageModel::pageReady() {
  if (!hasContainer()) return;
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (!guard || !guard->hasContainer()) co_return;
    guard->listen(resourceCategoriesProvider, [g = guard](const auto&) {
      if (g) g->updateCategories();
    });
    guard->updateCategories();
    guard->watchMarket();
  });
}

void ResourceMarketPageModel::watchMarket() {
  // The list is the signed-in user's (rows carry their addresses): another
  // user's list replaces it. Each change of the list is told here too.
  listenToUserData(marketResourcesProvider, [this](const auto& market) {
    market_ = market;
    update();
  });
  market_ = container()->read(marketResourcesProvider);
  update();
}

void ResourceMarketPageModel::signedInUserChanged() {
  market_.reset();
  rows_.clear();
  pendingBuy_.reset();
  emit buyChanged();
  emit changed();
}

void ResourceMarketPageModel::update() {
  if (!market_) return;
  const auto& s = market_->state();
  rows_.clear();
  // A reload starts from an empty list: every row comes anew from the new data.
  const bool reloading = s.isLoading && s.loadingFromStart;
  if (!reloading) {
    for (const ResourceItem& item : s.items) rows_.push_back(resourceRow(item));
  }
  if (!rows_.isEmpty()) {
    setPageStatus(PageStatus::Ready);
  } else {
    setPageStatus(s.isLoading || (!s.loadedOnce && !s.error) ? PageStatus::Loading : PageStatus::Empty);
  }
  emit changed();
}

void ResourceMarketPageModel::updateCategories() {
  categories_ = offeredResourceCategories(container()->read(resourceCategoriesProvider));
  emit changed();
}

bool ResourceMarketPageModel::hasMore() const { return market_ && market_->state().hasMore && !rows_.isEmpty(); }

bool ResourceMarketPageModel::loadingMore() const { return market_ && market_->state().isLoading; }

bool ResourceMarketPageModel::moreFailed() const { return market_ && market_->state().moreFailed; }

QVariantList ResourceMarketPageModel::categories() const {
  return categories_ ? resourceCategoryRows(*categories_) : QVariantList();
}

QString ResourceMarketPageModel::categoryId() const {
  return market_ ? market_->filter().categoryId.value_or(QString()) : QString();
}

QString ResourceMarketPageModel::categoryName() const {
  if (!market_ || !market_->filter().categoryId) return {};
  if (market_->filter().categoryName) return *market_->filter().categoryName;
  // A filter set without its name: the name the categories give it.
  if (categories_) {
    for (const ResourceCategory& c : *categories_) {
      if (c.id == *market_->filter().categoryId) return c.name;
    }
  }
  return *market_->filter().categoryId;
}

QString ResourceMarketPageModel::categoryButtonText() const {
  if (categoriesLoading()) return QStringLiteral("加载中");
  const QString name = categoryName();
  return name.isEmpty() ? QStringLiteral("全部分类") : name;
}

QString ResourceMarketPageModel::searchText() const {
  return market_ ? market_->filter().title.value_or(QString()) : QString();
}

void ResourceMarketPageModel::applyFilter(const QString& categoryId, const QString& categoryName,
                                          const QString& search) {
  if (!market_) return;
  const QString title = search.trimmed();
  market_->setFilter(categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId),
                     title.isEmpty() ? std::nullopt : std::optional<QString>(title),
                     categoryName.isEmpty() ? std::nullopt : std::optional<QString>(categoryName));
}

void ResourceMarketPageModel::refreshList() {
  if (market_) market_->refresh();
}

void ResourceMarketPageModel::footerShown() {
  if (!market_ || market_->state().isLoading || market_->state().moreFailed) return;
  market_->loadMore();
}

void ResourceMarketPageModel::retryMore() {
  if (market_) market_->retry();
}

QString ResourceMarketPageModel::buyQuestion() const {
  if (!pendingBuy_) return {};
  return QStringLiteral("确定花费 %1 金币购买「%2」吗？").arg(pendingBuy_->wholeGold()).arg(pendingBuy_->title);
}

void ResourceMarketPageModel::buy(const QString& id) {
  if (!market_ || !buyingId_.isEmpty()) return;
  const auto item = findResource(market_->state().items, id);
  if (!item) return;  // the row is gone
  if (!container()->read(currentUserProvider)->formalAccount()) {
    if (router()) router()->push(QStringLiteral("/login"));
    return;
  }
  pendingBuy_ = item;
  emit buyChanged();
}

void ResourceMarketPageModel::cancelBuy() {
  pendingBuy_.reset();
  emit buyChanged();
}

void ResourceMarketPageModel::confirmBuy() {
  if (!pendingBuy_) return;
  ResourceItem item = *pendingBuy_;
  pendingBuy_.reset();
  buyingId_ = item.id;
  emit buyChanged();
  launch(buyTask(std::move(item)), QStringLiteral("购买资源"));
}

QCoro::Task<> ResourceMarketPageModel::buyTask(ResourceItem item) {
  auto alive = guardOf(this);
  auto container = this->container();
  auto service = container->read(resourceServiceProvider);
  auto user = container->read(currentUserProvider);
  std::optional<ResourceItem> bought;
  QString failure;
  try {
    auto buying = service->buyResource(item.id);
    bought = co_await buying;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e);
  }
  if (bought && !container->isDisposed()) {
    // The balance and "我的购买" follow the purchase at once.
    container->invalidate(purchasedResourcesProvider);
    launch(user->refreshGold(), QStringLiteral("购买后刷新金币"));
  }
  if (!alive) co_return;
  buyingId_.clear();
  emit buyChanged();
  if (!bought) {
    showFailure(failure);
    co_return;
  }
  if (market_) {
    const ResourceItem fresh = *bought;
    market_->updateItems([&](ResourceItem& row) {
      if (row.id != item.id) return false;
      row = fresh;
      return true;
    });
  }
  showMessage(QStringLiteral("成功"));
}

void ResourceMarketPageModel::thumbnailFailed(const QString& address) {
  logger().d(QStringLiteral("资源缩略图加载失败: ") + address + QStringLiteral(", ") + QStringLiteral("图片无法加载"));
}

void ResourceMarketPageModel::open(const QString& id) {
  if (!market_) return;
  const auto item = findResource(market_->state().items, id);
  if (!item) return;
  const bool opened = copyShareAndOpenCloudDisk(*container(), *item);
  showMessage(QStringLiteral("云盘地址和提取码已复制到粘贴板"));
  if (!opened) showMessage(QStringLiteral("没有找到网盘，安装后才能自动打开"));
}

}  // namespace pellbrook
