#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/resources/resource_records.h"
#include "data/areas/resources/resource_providers.h"
#include "ui/page_model/paged_list_page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// "资源市场": the page's tab (the route's `tab`, held within 0..2) and the
// market tab: the filter bar over the market list, buying, opening and
// reporting a row's resource. The page status follows the list: "loading"
// while its first page loads (a new filter shows no rows of the old one),
// "error" when that page failed (with "重试"), "empty" when none came, else
// "ready". The filter bar shows the list's own filter, also when the page
// opens again.
class ResourceMarketPageModel : public PagedListPageModel<MarketResourcesNotifier> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  // The rows, keyed by id: a purchase changes its row, a page more adds rows.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  // Another page may follow: the footer row is shown.
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY changed)
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  Q_PROPERTY(QString categoryId READ categoryId NOTIFY changed)
  Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
  // The category button's text: "加载中", the chosen name or "全部分类".
  Q_PROPERTY(QString categoryButtonText READ categoryButtonText NOTIFY changed)
  // The search text the list is filtered by (what the field starts with).
  Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
  // The buy confirmation: open while it asks, with its question and the
  // balance; a balance short of the price cannot confirm.
  Q_PROPERTY(bool confirmingBuy READ confirmingBuy NOTIFY buyChanged)
  Q_PROPERTY(QString buyQuestion READ buyQuestion NOTIFY buyChanged)
  Q_PROPERTY(QString buyBalance READ buyBalance NOTIFY buyChanged)
  Q_PROPERTY(bool canAffordBuy READ canAffordBuy NOTIFY buyChanged)
  // The resource being bought ("" for none): its button is busy.
  Q_PROPERTY(QString buyingId READ buyingId NOTIFY buyChanged)
  // The report of a dead share: open while it asks; the resource being
  // reported ("" for none), whose button is busy.
  Q_PROPERTY(bool confirmingReport READ confirmingReport NOTIFY reportChanged)
  Q_PROPERTY(QString reportingId READ reportingId NOTIFY reportChanged)

 public:
  explicit ResourceMarketPageModel(QObject* parent = nullptr);
  ResourceMarketPageModel(std::shared_ptr<state::Container> container, AppRouter* router, int tab = 0,
                          QObject* parent = nullptr);
  ~ResourceMarketPageModel() override;

  static int clampedTab(int tab);
  int tab() const { return tab_; }
  void setTab(int tab);

  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  bool hasMore() const;
  bool categoriesLoading() const { return !categories_.has_value(); }
  QVariantList categories() const;
  QString categoryId() const;
  QString categoryName() const;
  QString categoryButtonText() const;
  QString searchText() const;
  bool confirmingBuy() const { return pendingBuy_.has_value(); }
  QString buyQuestion() const;
  QString buyBalance() const;
  bool canAffordBuy() const;
  QString buyingId() const { return buyingId_; }
  bool confirmingReport() const { return pendingReport_.has_value(); }
  QString reportingId() const { return reportingId_; }

  // Applies the filter: the category (empty: all) and the search text, trimmed.
  Q_INVOKABLE void applyFilter(const QString& categoryId, const QString& categoryName, const QString& search);
  // The list from page 0 ("刷新", a pull).
  Q_INVOKABLE void refreshList();
  // The footer row was built: the next page, once, unless one loads.
  Q_INVOKABLE void footerShown();
  // "购买": a member is asked to confirm the price; anyone else signs in first.
  Q_INVOKABLE void buy(const QString& id);
  Q_INVOKABLE void confirmBuy();
  Q_INVOKABLE void cancelBuy();
  // "反馈" of a bought row: asks whether the share no longer works.
  Q_INVOKABLE void reportInvalid(const QString& id);
  // The report goes out; the thanks follow only once the server took it.
  Q_INVOKABLE void confirmReport();
  Q_INVOKABLE void cancelReport();
  // A row's thumbnail could not be loaded (only logged: the row shows its placeholder).
  Q_INVOKABLE void thumbnailFailed(const QString& address);
  // "打开": the share to the clipboard, then the cloud-disk client.
  Q_INVOKABLE void open(const QString& id);

 signals:
  void tabChanged();
  void changed();
  void buyChanged();
  void reportChanged();

 protected:
  void pageReady() override;
  void reload() override { refreshList(); }
  void signedInUserChanged() override;
  std::shared_ptr<MarketResourcesNotifier> makeList() override;
  void listChanged() override;
  QString listFailureWords() const override { return QStringLiteral("资源加载失败，请稍后重试"); }

 private:
  void watchMarket();
  void updateCategories();
  QCoro::Task<> buyTask(ResourceItem item);
  QCoro::Task<> reportTask(QString id);
  qint64 balance() const;

  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
  std::optional<std::vector<ResourceCategory>> categories_;
  std::optional<ResourceItem> pendingBuy_;
  QString buyingId_;
  std::optional<QString> pendingReport_;
  QString reportingId_;
  int tab_ = 0;
};

}  // namespace pellbrook
