#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include "data/areas/gold/gold_history_list.h"
#include "ui/page_model/paged_list_page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// "金币明细": the signed-in user's gold ledger from page 0, the next page
// asked for near the end of the list, a pull that starts again at page 0.
// Nothing is kept between visits. A failed refresh while rows are shown
// keeps them and says so; a failed further page changes nothing on screen,
// and the next scroll near the end asks for the same page again. An entry
// booked meanwhile (the online reward) never shows a row twice: the list
// tells rows apart by id, and a pull brings the new one.
class GoldHistoryPageModel : public PagedListPageModel<GoldHistoryList> {
  Q_OBJECT
  QML_ELEMENT
  // The cards, keyed by the ledger's ids: a page more adds its rows, the
  // others stay where they are.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  // A pull to refresh runs (the status stays as it is meanwhile).
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
  // The two lines of an empty list: the error and how to try again (status
  // "error"), or that there is nothing yet.
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)

 public:
  // How close to the end of the rows (logical pixels) the next page is asked for.
  static constexpr qreal kLoadMoreDistance = 240;
  // How far the list is pulled past its top to refresh.
  static constexpr qreal kPullDistance = 64;

  explicit GoldHistoryPageModel(QObject* parent = nullptr);
  GoldHistoryPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~GoldHistoryPageModel() override;

  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  bool refreshing() const { return refreshing_; }
  QString emptyTitle() const;
  QString emptyHint() const;

  // The list moved: `distanceToEnd` from the visible end to the end of the rows.
  Q_INVOKABLE void scrolled(qreal distanceToEnd);
  // The list was let go `overshoot` pixels past its top.
  Q_INVOKABLE void released(qreal overshoot);
  // Page 0 again, replacing the rows when it arrives.
  Q_INVOKABLE void pullToRefresh();

 signals:
  void changed();

 protected:
  std::shared_ptr<GoldHistoryList> makeList() override;
  void listChanged() override;
  void reload() override { pullToRefresh(); }
  QString listFailureWords() const override { return QStringLiteral("金币明细加载失败，请稍后重试"); }

 private:
  bool anyLoad() const { return pageStatus() == PageStatus::Loading || refreshing_ || list_->state().isLoading; }

  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
  bool refreshing_ = false;
};

}  // namespace pellbrook
