/*
 * Feeds the gold ledger page from a list it creates itself. Scrolling and pulling only ask the
 * list for pages; the answers come back through listChanged(), which rebuilds the rows, settles
 * the page's status and ends a refresh.
 */
#include "ui/pages/gold_history/gold_history_page_model.h"

#include "data/areas/gold/gold_service.h"
#include "ui/pages/gold_history/gold_history_rows.h"
#include "utils/friendly_error.h"

namespace pellbrook {

GoldHistoryPageModel::GoldHistoryPageModel(QObject* parent) : PagedListPageModel(parent) {}

GoldHistoryPageModel::GoldHistoryPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QObject* parent)
    : PagedListPageModel(std::move(container), router, parent) {
  componentComplete();
}

GoldHistoryPageModel::~GoldHistoryPageModel() = default;

std::shared_ptr<GoldHistoryList> GoldHistoryPageModel::makeList() {
  return std::make_shared<GoldHistoryList>(container()->read(goldServiceProvider));
}

QString GoldHistoryPageModel::emptyTitle() const {
  return pageStatus() == PageStatus::Error ? errorText() : QStringLiteral("暂无金币记录");
}

QString GoldHistoryPageModel::emptyHint() const {
  return pageStatus() == PageStatus::Error ? QStringLiteral("点击右上角刷新按钮重试")
                                           : QStringLiteral("新的金币变动会显示在这里");
}

void GoldHistoryPageModel::listChanged() {
  const auto& s = list_->state();
  // Reports that come while the list still loads leave the pull's mark on.
  if (!s.isLoading) refreshing_ = false;
  QVariantList rows;
  for (const GoldHistoryItem& item : s.items) rows.push_back(goldHistoryRow(item));
  rows_->setRows(rows);
  showList(s, !rows.isEmpty());
  emit changed();
}

void GoldHistoryPageModel::scrolled(qreal distanceToEnd) {
  // The null test must stay first, since anyLoad() dereferences list_.
  if (!list_ || distanceToEnd > kLoadMoreDistance || anyLoad()) return;
  const auto& s = list_->state();
  if (!s.loadedOnce || !s.hasMore) return;
  // A further page that failed is asked for again by the next scroll.
  if (s.moreFailed) {
    list_->retry();
  } else {
    list_->loadMore();
  }
}

void GoldHistoryPageModel::released(qreal overshoot) {
  // A pull of 63 pixels does nothing, one of 64 refreshes.
  if (overshoot >= kPullDistance) pullToRefresh();
}

void GoldHistoryPageModel::pullToRefresh() {
  if (!list_) return;
  // Set before refresh(): if the list finished within that call, listChanged() would clear the
  // mark first and setting it afterwards would leave it on.
  refreshing_ = true;
  list_->refresh();
  emit changed();
}

}  // namespace pellbrook
