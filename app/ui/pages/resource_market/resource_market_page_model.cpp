/*
 * Drives the market page: it mirrors the list notifier's state into rows and filter texts, and
 * takes a purchase or a report through asking, sending and telling the result. Each of the two
 * first fills a pending field, which opens its dialog; confirming moves the id to buyingId_ or
 * reportingId_, and the task clears that when it ends. The notifier owns the filter and the items,
 * so the getters read them from list_ and cope with its being null.
 */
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

ResourceMarketPageModel::ResourceMarketPageModel(QObject* parent) : PagedListPageModel(parent) {}

ResourceMarketPageModel::ResourceMarketPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 int tab, QObject* parent)
    : PagedListPageModel(std::move(container), router, parent), tab_(clampedTab(tab)) {
  componentComplete();
}

ResourceMarketPageModel::~ResourceMarketPageModel() = default;

// Brings a tab from outside into range: -1 becomes 0 and 5 becomes 2.
int ResourceMarketPageModel::clampedTab(int tab) { return std::clamp(tab, 0, 2); }

void ResourceMarketPageModel::setTab(int tab) {
  const int clamped = clampedTab(tab);
  // Compared after clamping: with tab 2 shown, setTab(7) also means 2 and emits nothing.
  if (clamped == tab_) return;
  tab_ = clamped;
  emit tabChanged();
}

void ResourceMarketPageModel::pageReady() {
  if (!hasContainer()) return;
  auto guard = guardOf(this);
  // The page may be gone by the time this runs, so the lambda and the listeners inside it hold the
  // guard and test it before each use.
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (!guard || !guard->hasContainer()) co_return;
    guard->listen(resourceCategoriesProvider, [g = guard](const auto&) {
      if (g) g->updateCategories();
    });
    // The buy dialog shows the balance as it is refreshed.
    guard->listen(currentUserProvider, [g = guard](const auto&) {
      if (g && g->confirmingBuy()) emit g->buyChanged();
    });
    // Read after the listeners are in place, so no change falls between the first read and the
    // listening.
    guard->updateCategories();
    guard->watchMarket();
  });
}

void ResourceMarketPageModel::watchMarket() {
  // The list is the signed-in user's (rows carry their addresses): another
  // user's list replaces it. Each change of the list is told here too.
  listenToUserData(marketResourcesProvider, [this](const auto& market) { useList(market); });
  // Takes up the list that exists now; the listener above brings later ones.
  useList(makeList());
}

std::shared_ptr<MarketResourcesNotifier> ResourceMarketPageModel::makeList() {
  return container()->read(marketResourcesProvider);
}

void ResourceMarketPageModel::signedInUserChanged() {
  // The old user's list, purchase question and report question go together, so a dialog opened by
  // one user cannot be confirmed by the next. buyingId_ and reportingId_ stay until their running
  // tasks clear them.
  useList(nullptr);
  pendingBuy_.reset();
  pendingReport_.reset();
  emit buyChanged();
  emit reportChanged();
  emit changed();
}

void ResourceMarketPageModel::listChanged() {
  if (!list_) {
    rows_->clear();
    emit changed();
    return;
  }
  const auto& s = list_->state();
  QVariantList rows;
  // A reload starts from an empty list: every row comes anew from the new
  // data. A failed first page shows its error, never the rows kept from
  // another filter under the new one's name.
  const bool reloading = s.isLoading && s.loadingFromStart;
  // Loading a further page is no reload: isLoading without loadingFromStart keeps the rows shown.
  if (!reloading && !s.firstPageFailed()) {
    for (const ResourceItem& item : s.items) rows.push_back(resourceRow(item));
  }
  rows_->setRows(rows);
  showList(s, !rows.isEmpty());
  emit changed();
}

void ResourceMarketPageModel::updateCategories() {
  categories_ = offeredResourceCategories(container()->read(resourceCategoriesProvider));
  emit changed();
}

// The row count hides the footer while a reload has emptied the rows, even if the state still says
// more may follow.
bool ResourceMarketPageModel::hasMore() const { return list_ && list_->state().hasMore && rows_->count() > 0; }

QVariantList ResourceMarketPageModel::categories() const {
  // Empty while the categories load and also when there are none; categoriesLoading() tells the
  // two apart.
  return categories_ ? resourceCategoryRows(*categories_) : QVariantList();
}

QString ResourceMarketPageModel::categoryId() const {
  return list_ ? list_->filter().categoryId.value_or(QString()) : QString();
}

// Tries the filter's own name, then the loaded categories, then the bare id. A filter with id "7"
// and no name reads as category 7's name, or as "7" until the categories are there.
QString ResourceMarketPageModel::categoryName() const {
  if (!list_ || !list_->filter().categoryId) return {};
  if (list_->filter().categoryName) return *list_->filter().categoryName;
  // A filter set without its name: the name the categories give it.
  if (categories_) {
    for (const ResourceCategory& c : *categories_) {
      if (c.id == *list_->filter().categoryId) return c.name;
    }
  }
  return *list_->filter().categoryId;
}

QString ResourceMarketPageModel::categoryButtonText() const {
  if (categoriesLoading()) return QStringLiteral("加载中");
  const QString name = categoryName();
  return name.isEmpty() ? QStringLiteral("全部分类") : name;
}

QString ResourceMarketPageModel::searchText() const {
  return list_ ? list_->filter().title.value_or(QString()) : QString();
}

void ResourceMarketPageModel::applyFilter(const QString& categoryId, const QString& categoryName,
                                          const QString& search) {
  if (!list_) return;
  const QString title = search.trimmed();
  // Empty strings become no value, which means no filter on that field. A search of " math "
  // filters by "math", and one of spaces alone clears the search.
  list_->setFilter(categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId),
                     title.isEmpty() ? std::nullopt : std::optional<QString>(title),
                     categoryName.isEmpty() ? std::nullopt : std::optional<QString>(categoryName));
}

void ResourceMarketPageModel::refreshList() {
  if (list_) list_->refresh();
}

void ResourceMarketPageModel::footerShown() {
  // After a failed further page the footer does not ask again, so rebuilding it cannot repeat the
  // failing request over and over.
  if (!list_ || list_->state().isLoading || list_->state().moreFailed) return;
  list_->loadMore();
}

qint64 ResourceMarketPageModel::balance() const {
  if (!hasContainer()) return 0;
  const auto& user = container()->read(currentUserProvider)->state();
  // Without a user the balance counts as 0.
  return user ? user->gold : 0;
}

// The exact price is enough: 30 gold buys a resource at 30, 29 does not. False when no purchase is
// pending.
bool ResourceMarketPageModel::canAffordBuy() const { return pendingBuy_ && balance() >= pendingBuy_->wholeGold(); }

QString ResourceMarketPageModel::buyQuestion() const {
  if (!pendingBuy_) return {};
  if (!canAffordBuy()) {
    return QStringLiteral("购买「%1」需要 %2 金币，你的金币不够。").arg(pendingBuy_->title).arg(pendingBuy_->wholeGold());
  }
  return QStringLiteral("确定花费 %1 金币购买「%2」吗？").arg(pendingBuy_->wholeGold()).arg(pendingBuy_->title);
}

QString ResourceMarketPageModel::buyBalance() const {
  if (!pendingBuy_) return {};
  return QStringLiteral("当前余额：%1 金币").arg(balance());
}

void ResourceMarketPageModel::buy(const QString& id) {
  // One purchase at a time: presses are ignored until buyTask() has cleared buyingId_.
  if (!list_ || !buyingId_.isEmpty()) return;
  const auto item = findResource(list_->state().items, id);
  if (!item) return;  // the row is gone
  // Tested before pendingBuy_ is set, so the dialog does not open for someone who is sent to sign
  // in.
  if (!container()->read(currentUserProvider)->formalAccount()) {
    if (router()) router()->push(QStringLiteral("/login"));
    return;
  }
  // A copy of the record, so the title and price in the question stay the same if the list reloads
  // under the dialog.
  pendingBuy_ = item;
  emit buyChanged();
  // The dialog shows the balance the server has now.
  auto user = container()->read(currentUserProvider);
  // Not waited for: the dialog opens with the balance known so far, and the user listener set in
  // pageReady() emits buyChanged() when a new one comes in.
  launch(user->refreshGold(), QStringLiteral("购买前刷新金币"));
}

void ResourceMarketPageModel::cancelBuy() {
  pendingBuy_.reset();
  emit buyChanged();
}

void ResourceMarketPageModel::confirmBuy() {
  // The balance is tested again because it can change while the dialog is open.
  if (!pendingBuy_ || !canAffordBuy()) return;
  ResourceItem item = *pendingBuy_;
  pendingBuy_.reset();
  buyingId_ = item.id;
  // Emitted after both fields are set, so the dialog closes and the button turns busy in one
  // change.
  emit buyChanged();
  launch(buyTask(std::move(item)), QStringLiteral("购买资源"));
}

QCoro::Task<> ResourceMarketPageModel::buyTask(ResourceItem item) {
  auto alive = guardOf(this);
  // These are locals because the steps after a purchase must run even when the page, and its
  // members with it, has gone.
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
  // Comes before the alive test on purpose: a purchase that finishes after the user left the page
  // still has to reach the balance and the purchased list. The container is tested on its own,
  // since it may be disposed by then.
  if (bought && !container->isDisposed()) {
    // The balance and "我的购买" follow the purchase at once.
    container->invalidate(purchasedResourcesProvider);
    launch(user->refreshGold(), QStringLiteral("购买后刷新金币"));
  }
  if (!alive) co_return;
  // Cleared after success and failure alike, otherwise buy() would refuse every later purchase.
  buyingId_.clear();
  emit buyChanged();
  if (!bought) {
    showFailure(failure);
    co_return;
  }
  // The list may have been dropped or replaced during the purchase. The row is therefore looked up
  // again by id, and when it is not there nothing is changed.
  if (list_) {
    const ResourceItem fresh = *bought;
    list_->updateItems([&](ResourceItem& row) {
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
  if (!list_) return;
  const auto item = findResource(list_->state().items, id);
  if (!item) return;
  // One message: a second one would replace the first before it is read.
  if (copyShareAndOpenCloudDisk(*container(), *item)) {
    showMessage(kShareCopiedText);
  } else {
    showMessage(kShareCopiedText + QStringLiteral("；没有找到网盘，安装后才能自动打开"));
  }
}

void ResourceMarketPageModel::reportInvalid(const QString& id) {
  // One report at a time, as with purchases, and only for a row the user has bought.
  if (!list_ || !reportingId_.isEmpty()) return;
  const auto item = findResource(list_->state().items, id);
  if (!item || !item->isPurchased()) return;
  pendingReport_ = id;
  emit reportChanged();
}

void ResourceMarketPageModel::cancelReport() {
  pendingReport_.reset();
  emit reportChanged();
}

void ResourceMarketPageModel::confirmReport() {
  if (!pendingReport_) return;
  reportingId_ = *pendingReport_;
  pendingReport_.reset();
  emit reportChanged();
  // reportTask() takes its id by value, so clearing reportingId_ later does not touch the id being
  // sent.
  launch(reportTask(reportingId_), QStringLiteral("反馈资源无效"));
}

QCoro::Task<> ResourceMarketPageModel::reportTask(QString id) {
  auto alive = guardOf(this);
  auto service = container()->read(resourceServiceProvider);
  // Optional rather than a plain string, so a failure with an empty text still counts as one.
  std::optional<QString> failure;
  try {
    auto reporting = service->reportInvalid(id);
    co_await reporting;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e, QStringLiteral("反馈提交失败，请稍后重试"));
  }
  // Nothing outside the page needs to follow a report, so the task simply ends when the page has
  // gone.
  if (!alive) co_return;
  reportingId_.clear();
  emit reportChanged();
  // The thanks promise handling: they are said only once the report was taken.
  if (failure) {
    showFailure(*failure);
  } else {
    showMessage(QStringLiteral("感谢反馈，我们将在24小时内处理你的反馈"));
  }
}

}  // namespace pellbrook
