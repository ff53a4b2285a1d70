#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/async/guard.h"
#include "data/areas/paging/paged_list.h"
#include "ui/navigation/route_transition.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// How a page shows its first page while it loads with no rows on screen: a
// spinner in place of the list, or the list as it stands with its footer's
// "加载中" (a list that outlives the page, whose rows show at once).
enum class FirstLoadShown { spinner, footer };

// What a page shows of a paged list.
struct PagedListShown {
  PageModel::PageStatus status = PageModel::PageStatus::Loading;
  QString errorText;           // why the first page failed (status error)
  bool loadingMore = false;    // a further page loads: the footer's spinner
  bool moreFailed = false;     // a further page failed: the footer's "重试"
  QString moreErrorText;       // why it failed
  bool firstPageLoading = false;  // the first page loads (a first load or a refresh)
  // A first page failed under rows still shown: they stay, and the failure is
  // said once in a snack bar.
  std::optional<QString> refreshFailure;
};

// The one mapping of a paged list's progress to a page: the status follows
// the first page (loading with nothing shown, an error with "重试" when it
// failed with nothing shown, empty, ready); further pages only change the
// footer. `rowsShown`: the page has rows on screen; `failureWords`: the
// fallback of an error that has no words a user can read.
PagedListShown pagedListShown(const PagedListProgress& list, bool rowsShown, FirstLoadShown firstLoad,
                              const QString& failureWords);

// The part of every paged-list page that is not the list's type: the
// footer's flags, its "重试", and the page status set from the list.
class PagedListPageBase : public PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  // A further page loads: the footer's spinner.
  Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY listStateChanged)
  // A further page failed: the footer's error and "重试" (retryMore()).
  Q_PROPERTY(bool moreFailed READ moreFailed NOTIFY listStateChanged)
  Q_PROPERTY(QString moreErrorText READ moreErrorText NOTIFY listStateChanged)

 public:
  using PageModel::PageModel;

  bool loadingMore() const { return shown_.loadingMore; }
  bool moreFailed() const { return shown_.moreFailed; }
  QString moreErrorText() const { return shown_.moreErrorText; }

  // The footer's "重试": the further page that failed, again.
  Q_INVOKABLE void retryMore();

 signals:
  void listStateChanged();

 protected:
  // The fallback words of a failed first page ("消息加载失败，请稍后重试").
  virtual QString listFailureWords() const = 0;
  virtual FirstLoadShown firstLoadShown() const { return FirstLoadShown::spinner; }
  // The list's own retry of the page that failed.
  virtual void retryListPage() = 0;

  // Shows `list` as the page stands: `rowsShown` when it has rows on screen.
  void showList(const PagedListProgress& list, bool rowsShown);
  const PagedListShown& shownList() const { return shown_; }
  const PagedListProgress& listProgress() const { return progress_; }

 private:
  PagedListShown shown_;
  PagedListProgress progress_;
  bool refreshFailureSaid_ = false;  // the failure under the rows has had its snack bar
};

// A page that shows one of the server's paged lists of the signed-in user:
// the list is made when the page is ready and asked for its first page once
// the route's transition has ended; another user's list starts over (unless
// the page says otherwise). Every change of the list runs listChanged(),
// where the page builds its rows and calls showList().
template <class List>
class PagedListPageModel : public PagedListPageBase {
 public:
  using PagedListPageBase::PagedListPageBase;

 protected:
  // The page's list, new each time (a page opened, another user).
  virtual std::shared_ptr<List> makeList() = 0;
  // The list changed: build the rows and show its state (showList).
  virtual void listChanged() = 0;

  void pageReady() override {
    if (!hasContainer()) return;
    followSignedInUser();
    startList();
    auto guard = guardOf(this);
    scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
      if (guard && guard->list_) guard->list_->refresh();
      co_return;
    });
  }
  void signedInUserChanged() override {
    startList();
    list_->refresh();
  }
  void retryListPage() override {
    if (list_) list_->retry();
  }

  // A list the page did not make (one that outlives it): shown from now on.
  void useList(std::shared_ptr<List> list) {
    if (list_) QObject::disconnect(list_.get(), nullptr, this, nullptr);
    list_ = std::move(list);
    if (list_) QObject::connect(list_.get(), &PagedListBase::changed, this, [this] { listChanged(); });
    listChanged();
  }

  std::shared_ptr<List> list_;

 private:
  void startList() { useList(makeList()); }
};

}  // namespace pellbrook
