#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "core/async/guard.h"
#include "data/areas/paging/paged_list.h"
#include "ui/navigation/route_transition.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// A page that shows one of the server's paged lists of the signed-in user:
// the list is made when the page is ready and asked for its first page once
// the route's transition has ended; another user's list starts over (unless
// the page says otherwise). Every change of the list runs listChanged().
template <class List>
class PagedListPageModel : public PageModel {
 public:
  using PageModel::PageModel;

 protected:
  // The page's list, new each time (a page opened, another user).
  virtual std::shared_ptr<List> makeList() = 0;
  // The list changed: show its state.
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

  std::shared_ptr<List> list_;

 private:
  void startList() {
    list_ = makeList();
    QObject::connect(list_.get(), &PagedListBase::changed, this, [this] { listChanged(); });
    listChanged();
  }
};

}  // namespace pellbrook
