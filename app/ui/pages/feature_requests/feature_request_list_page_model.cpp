/*
 * Runs the feature-request wall on a list notifier that comes from the container. pageReady() sets
 * up the listeners, adopts the list and schedules a refresh for when the page is in. Changes of
 * the list arrive in listChanged(), which turns its records into rows and emits changed() for the
 * sort and the footer. Scrolling, sorting and voting call the list and leave the rows alone.
 */
#include "ui/pages/feature_requests/feature_request_list_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/feature_requests/feature_request_providers.h"
#include "data/session/current_user_provider.h"
#include "ui/pages/feature_requests/feature_request_rows.h"
#include "utils/friendly_error.h"

namespace pellbrook {

FeatureRequestListPageModel::FeatureRequestListPageModel(QObject* parent) : PagedListPageModel(parent) {}

FeatureRequestListPageModel::FeatureRequestListPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                         QObject* parent)
    : PagedListPageModel(std::move(container), router, parent) {
  // Called in the body, when rows_ already exists, so whatever it sets off finds the row model in
  // place.
  componentComplete();
}

std::shared_ptr<FeatureRequestListNotifier> FeatureRequestListPageModel::makeList() {
  return container()->read(featureRequestListProvider);
}

void FeatureRequestListPageModel::pageReady() {
  if (!hasContainer()) return;
  listenToUserData(featureRequestListProvider, [this](const auto& l) {
    // A report about the list already in use needs no switch.
    if (l == list_) return;
    // Another user's list (a sign-in, a sign-out): it starts empty and unasked.
    if (!l->state().loadedOnce && !l->state().isLoading) l->refresh();
    useList(l);
  });
  // Only redraws: sortBy() reads the provider afresh, and the reload is chooseSort()'s work.
  listen(featureRequestSortProvider, [this](const auto&) { emit changed(); });
  useList(makeList());
  // The rows kept from before show at once; the first page comes again
  // once the page is in.
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) guard->reload();
    co_return;
  });
}

void FeatureRequestListPageModel::reload() {
  if (list_) list_->refresh();
}

void FeatureRequestListPageModel::pageShownAgain() { reload(); }

void FeatureRequestListPageModel::signedInUserChanged() {
  // Each row carries the user's own voted mark, so the old rows go at once rather than when the
  // next list arrives.
  rows_->clear();
  emit changed();
}

void FeatureRequestListPageModel::listChanged() {
  const auto& s = list_->state();
  QVariantList rows;
  for (const FeatureRequest& request : s.items) rows.push_back(wallRow(request));
  rows_->setRows(rows);
  showList(s, !rows.isEmpty());
  emit changed();
}

QString FeatureRequestListPageModel::sortBy() const {
  return hasContainer() ? container()->read(featureRequestSortProvider)->state() : QString();
}

QVariantList FeatureRequestListPageModel::sortChoices() {
  QVariantList choices;
  for (const auto& [key, label] : {std::pair{feature_request_sort::kDefault, "推荐"},
                                   std::pair{feature_request_sort::kHot, "最热"},
                                   std::pair{feature_request_sort::kNew, "最新"}}) {
    // The keys are plain ASCII, while the labels are Chinese and must be decoded as UTF-8.
    choices.push_back(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                                  {QStringLiteral("label"), QString::fromUtf8(label)}});
  }
  return choices;
}

QString FeatureRequestListPageModel::footer() const {
  if (!list_) return {};
  // Loading is tested before failure, so a running load hides an earlier error.
  if (loadingMore() || shownList().firstPageLoading) return QStringLiteral("loading");
  if (moreFailed()) return QStringLiteral("failed");
  if (!listProgress().hasMore) return QStringLiteral("end");
  return {};
}

void FeatureRequestListPageModel::chooseSort(const QString& key) {
  if (!hasContainer()) return;
  // Set before reload(), so that the order is already in place when the list is asked again.
  container()->read(featureRequestSortProvider)->set(key);
  reload();
}

void FeatureRequestListPageModel::scrolled(qreal position, qreal maxExtent) {
  // With maxExtent 1000, position 899 is ignored and 900 asks for more. With maxExtent 0 the test
  // never holds back position 0, so rows that don't fill the view can still bring the next page.
  if (position < 0.9 * maxExtent) return;
  if (list_) list_->loadMore();
}

void FeatureRequestListPageModel::openRequest(const QString& requestId) {
  if (router()) router()->push(QStringLiteral("/feature-request/detail/") + requestId);
}

void FeatureRequestListPageModel::addRequest() {
  if (!router() || !hasContainer()) return;
  const bool member = container()->read(currentUserProvider)->formalAccount();
  router()->push(member ? QStringLiteral("/feature-request/create") : QStringLiteral("/login"));
}

void FeatureRequestListPageModel::vote(const QString& requestId) {
  if (!hasContainer()) return;
  launch(voteTask(requestId), QStringLiteral("需求墙投票"));
}

// The id is taken by value: the coroutine outlives the call to vote(), whose reference may be gone
// by then.
QCoro::Task<> FeatureRequestListPageModel::voteTask(QString requestId) {
  auto guard = guardOf(this);
  // A copy of the pointer keeps this notifier alive over the wait, even if list_ is switched to
  // another user's list.
  auto l = list_;
  if (!l) co_return;
  auto voting = l->toggleVote(requestId, FeatureRequestListNotifier::VoteDisplay::atOnce);
  // No value means the vote went through; a value is the error's text.
  const std::optional<QString> failure = co_await voting;
  if (!guard) co_return;
  if (failure) {
    showFailure(QStringLiteral("操作失败: ") + friendlyErrorMessage(*failure));
  } else {
    showMessage(QStringLiteral("操作成功"));
  }
}

}  // namespace pellbrook
