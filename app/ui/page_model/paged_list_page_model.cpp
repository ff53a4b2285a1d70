/*
 * Turns a list's progress into what its page shows: pagedListShown works out the result, and
 * showList stores it, sets the page status and then emits listStateChanged. A flag carried between
 * calls keeps one refresh failure from being announced on every later update.
 */
#include "ui/page_model/paged_list_page_model.h"

#include "utils/friendly_error.h"

namespace pellbrook {

PagedListShown pagedListShown(const PagedListProgress& list, bool rowsShown, FirstLoadShown firstLoad,
                              const QString& failureWords) {
  using Status = PageModel::PageStatus;
  PagedListShown shown;
  shown.firstPageLoading = list.isLoading && list.loadingFromStart;
  shown.loadingMore = list.isLoading && !list.loadingFromStart;
  shown.moreFailed = list.moreFailed;
  if (list.moreFailed && list.error) shown.moreErrorText = friendlyErrorMessage(*list.error);
  const bool footerShowsFirstLoad = firstLoad == FirstLoadShown::footer;
  if (list.firstPageFailed()) {
    if (rowsShown) {
      shown.status = Status::Ready;
      shown.refreshFailure = friendlyErrorMessage(*list.error);
    } else {
      shown.status = Status::Error;
      shown.errorText = friendlyErrorMessage(*list.error, failureWords);
    }
  } else if (rowsShown) {
    shown.status = Status::Ready;
  } else if (list.loadedOnce && !list.isLoading) {
    // An empty list that is loading again is not reported as empty here; it falls through to the
    // footer or spinner case.
    shown.status = Status::Empty;
  } else if (footerShowsFirstLoad) {
    // Nothing asked yet is nothing to show; a load shows the footer's "加载中".
    shown.status = list.isLoading ? Status::Ready : Status::Empty;
  } else {
    shown.status = Status::Loading;
  }
  return shown;
}

void PagedListPageBase::retryMore() {
  if (progress_.moreFailed) retryListPage();
}

void PagedListPageBase::showList(const PagedListProgress& list, bool rowsShown) {
  // A new load rearms the snack bar: fail, reload, fail again gives two messages, while three
  // updates after one failure give one.
  if (list.isLoading) refreshFailureSaid_ = false;
  progress_ = list;
  shown_ = pagedListShown(list, rowsShown, firstLoadShown(), listFailureWords());
  setPageStatus(shown_.status, shown_.errorText);
  if (shown_.refreshFailure && !refreshFailureSaid_) {
    refreshFailureSaid_ = true;
    showFailure(QStringLiteral("加载失败: ") + *shown_.refreshFailure);
  }
  emit listStateChanged();
}

}  // namespace pellbrook
