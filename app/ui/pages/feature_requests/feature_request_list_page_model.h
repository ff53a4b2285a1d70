#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include "data/areas/feature_requests/feature_request_providers.h"
#include "ui/page_model/paged_list_page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// The feature-request wall: the list in one of three orders, paged as the
// user scrolls, a vote from a card shown at once, and the ways to a
// request's page and to the form. Everything shown is the list's (it
// outlives the page); coming back from a page pushed over the wall
// refreshes it, the rows staying on screen meanwhile.
class FeatureRequestListPageModel : public PagedListPageModel<FeatureRequestListNotifier> {
  Q_OBJECT
  QML_ELEMENT
  // The cards, keyed by id: a vote changes its card, never the whole list.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(QString sortBy READ sortBy NOTIFY changed)
  Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
  // Under the rows: "loading" ("加载中...", also for the first page: the
  // list outlives the page and shows as it stands), "failed" (the error and
  // "重试"), "end" ("没有更多了"), or "" (nothing: more may follow).
  Q_PROPERTY(QString footer READ footer NOTIFY changed)

 public:
  explicit FeatureRequestListPageModel(QObject* parent = nullptr);
  FeatureRequestListPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                              QObject* parent = nullptr);

  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  QString sortBy() const;
  static QVariantList sortChoices();
  QString footer() const;

  // A sort chip: sets the order and refreshes, also for the chosen one.
  Q_INVOKABLE void chooseSort(const QString& key);
  // The list moved: from 90 % of the way down the next page is asked for.
  Q_INVOKABLE void scrolled(qreal position, qreal maxExtent);
  Q_INVOKABLE void openRequest(const QString& requestId);
  // "+": the form, or the sign-in page for nobody signed in.
  Q_INVOKABLE void addRequest();
  // The heart of a card: the vote is shown at once and taken back if it fails.
  Q_INVOKABLE void vote(const QString& requestId);

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;
  void pageShownAgain() override;
  void signedInUserChanged() override;
  std::shared_ptr<FeatureRequestListNotifier> makeList() override;
  void listChanged() override;
  QString listFailureWords() const override { return QStringLiteral("需求列表加载失败，请稍后重试"); }
  FirstLoadShown firstLoadShown() const override { return FirstLoadShown::footer; }

 private:
  QCoro::Task<> voteTask(QString requestId);

  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
};

}  // namespace pellbrook
