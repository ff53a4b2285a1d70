/*
 * Feeds the practice history page with the user's attempts and statistics, and continues, reviews
 * and deletes attempts. The history provider's value is copied into shown_, error_ and loading_ by
 * update, and the rows are built from shown_ on each call. Three id sets in the container tell
 * which attempts are being continued, being deleted or hidden; their listeners only announce a
 * change, after which the rows read the sets again. Continuing and a successful delete end by
 * fetching the history anew, through a container pointer of their own, so they finish even when
 * the page has gone.
 */
#include "ui/pages/practice_history/practice_history_page_model.h"

#include <utility>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/attempts/attempts_service.h"
#include "ui/pages/practice_history/attempt_opening.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// The id sets belong to the container, not to the page: an operation ends
// its mark even when the page has gone meanwhile.
struct IdMark {
  std::shared_ptr<AttemptIdSet> set;
  QString id;
  // As a local of a coroutine the mark lasts across every co_await and is removed on each way out,
  // an exception included.
  IdMark(std::shared_ptr<AttemptIdSet> s, QString i) : set(std::move(s)), id(std::move(i)) { addAttemptId(*set, id); }
  ~IdMark() { removeAttemptId(*set, id); }
  // A copy would remove the id when it is destroyed, while the first mark still stands.
  IdMark(const IdMark&) = delete;
  IdMark& operator=(const IdMark&) = delete;
};

// Fetches the history again and waits for it; a failure shows on the page
// with its retry.
QCoro::Task<> reloadHistory(std::shared_ptr<state::Container> c) {
  if (!c || c->isDisposed()) co_return;
  // Invalidated before the await, so that the wait is for a new fetch and not for the value
  // already held.
  c->invalidate(practiceHistoryProvider);
  try {
    // The exception can be dropped here because the page learns of the error through its own
    // listener on the provider, in update.
    auto reading = state::awaitFuture(*c, practiceHistoryProvider);
    co_await reading;
  } catch (...) {
  }
}

}  // namespace

PracticeHistoryPageModel::PracticeHistoryPageModel(QObject* parent) : DeleteConfirmingPageModel(parent) {}

PracticeHistoryPageModel::PracticeHistoryPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                   QObject* parent)
    : DeleteConfirmingPageModel(std::move(container), router, parent) {
  // The QML engine completes only objects it creates itself; one built from C++ has to make this
  // call.
  componentComplete();
}

void PracticeHistoryPageModel::pageReady() {
  if (!hasContainer()) return;
  listenToUserData(practiceHistoryProvider, [this](const auto&) { update(); });
  listen(practiceHistoryContinuingIdsProvider, [this](const auto&) { emit changed(); });
  listen(practiceHistoryDeletingIdsProvider, [this](const auto&) { emit changed(); });
  listen(practiceHistoryRemovedIdsProvider, [this](const auto&) { emit changed(); });
  // The first reading, for a value that was there before the listeners were added.
  update();
}

void PracticeHistoryPageModel::signedInUserChanged() {
  // The former user's rows must go at once. While a list is shown error_ is empty, so the page
  // falls back to loading.
  shown_.reset();
  showHistoryState();
  cancelDelete();
}

void PracticeHistoryPageModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read(practiceHistoryProvider);
  if (value.hasData()) {
    shown_ = value.value();
    error_.clear();
    loading_ = false;
  } else if (value.hasError()) {
    shown_.reset();
    error_ = friendlyErrorMessage(value.error());
    loading_ = false;
  } else {
    // shown_ is left alone, so the old list stays visible during a reload; an error, by contrast,
    // drops it.
    loading_ = true;
  }
  showHistoryState();
  emit changed();
}

void PracticeHistoryPageModel::showHistoryState() {
  // The list comes first, even while loading. A retry after an error still holds the old error_
  // text, and the test of loading_ is what lets the loading view replace it.
  if (shown_) {
    setPageStatus(PageStatus::Ready);
  } else if (!error_.isEmpty() && !loading_) {
    showError(error_);
  } else {
    showLoading();
  }
}

QVariantMap PracticeHistoryPageModel::stats() const {
  // Before the first load the figures are those of an empty statistics value. An accuracy of 87.46
  // shows as "87.5%", an absent one as a dash.
  const PracticeHistoryStats s = shown_ ? shown_->stats : PracticeHistoryStats{};
  return {{QStringLiteral("totalQuestions"), s.totalQuestions},
          {QStringLiteral("accuracyText"),
           s.accuracy ? QString::number(*s.accuracy, 'f', 1) + QLatin1Char('%') : QStringLiteral("—")},
          {QStringLiteral("totalDays"), s.totalDays},
          {QStringLiteral("recentDaysText"), QString::number(s.recentDays) + QStringLiteral("天")}};
}

QString PracticeHistoryPageModel::statsErrorText() const {
  // The statistics can fail on their own while the list is shown; without such a failure the text
  // is empty.
  if (!shown_ || !shown_->statsError) return {};
  return QStringLiteral("正确率暂时无法获取：") + friendlyErrorMessage(*shown_->statsError);
}

bool PracticeHistoryPageModel::inSet(const state::NotifierProvider<AttemptIdSet>& set, const QString& id) const {
  return hasContainer() && container()->read(set)->state().contains(id);
}

QVariantList PracticeHistoryPageModel::attempts() const {
  QVariantList rows;
  if (!shown_ || !hasContainer()) return rows;
  const QSet<QString> removed = container()->read(practiceHistoryRemovedIdsProvider)->state();
  for (const PracticeAttempt& a : shown_->exams) {
    // Hides a row while its delete is running; the row comes back if the delete fails.
    if (removed.contains(a.id)) continue;
    rows << QVariantMap{{QStringLiteral("id"), a.id},
                        {QStringLiteral("title"), shownAttemptTitle(a.title)},
                        {QStringLiteral("timeText"),
                         QStringLiteral("最后练题时间：") + attemptTimeText(a.start, QStringLiteral("MM-dd HH:mm:ss"))},
                        {QStringLiteral("progress"), progressFraction(a.progress)},
                        {QStringLiteral("progressText"), QStringLiteral("进度：") + shownProgress(a.progress)},
                        {QStringLiteral("canContinue"), !isLegacyMockExam(a)},
                        {QStringLiteral("continuing"), inSet(practiceHistoryContinuingIdsProvider, a.id)},
                        {QStringLiteral("deleting"), inSet(practiceHistoryDeletingIdsProvider, a.id)}};
  }
  return rows;
}

// Hands out a copy, which stays valid when a reload replaces shown_ during a co_await.
std::optional<PracticeAttempt> PracticeHistoryPageModel::attempt(const QString& id) const {
  if (!shown_ || id.isEmpty()) return std::nullopt;
  for (const PracticeAttempt& a : shown_->exams) {
    if (a.id == id) return a;
  }
  return std::nullopt;
}

void PracticeHistoryPageModel::reload() {
  launch(reloadHistory(container()), QStringLiteral("重新加载练题记录"));
}

void PracticeHistoryPageModel::refresh() { launch(refreshTask(), QStringLiteral("刷新练题记录")); }

QCoro::Task<> PracticeHistoryPageModel::refreshTask() {
  if (!hasContainer() || refreshing_) co_return;
  auto alive = guardOf(this);
  container()->read(practiceHistoryRemovedIdsProvider)->set({});
  refreshing_ = true;
  emit changed();
  auto reloading = reloadHistory(container());
  co_await reloading;
  // The page may be gone after the wait, and its members must not be touched then.
  if (!alive) co_return;
  refreshing_ = false;
  emit changed();
}

void PracticeHistoryPageModel::openAttempt(const QString& id) {
  const auto a = attempt(id);
  if (!a || isLegacyMockExam(*a)) return;
  // Adds to the checks of continueTask that the attempt is not being deleted.
  if (inSet(practiceHistoryDeletingIdsProvider, id) || inSet(practiceHistoryContinuingIdsProvider, id)) return;
  continueAttempt(id);
}

void PracticeHistoryPageModel::continueAttempt(const QString& id) {
  launch(continueTask(id), QStringLiteral("继续练题"));
}

QCoro::Task<> PracticeHistoryPageModel::continueTask(QString id) {
  const auto found = attempt(id);
  if (!found || !router() || !hasContainer()) co_return;
  const PracticeAttempt a = *found;
  if (a.id.isEmpty() || a.subjectId.isEmpty() || isLegacyMockExam(a)) co_return;
  if (inSet(practiceHistoryContinuingIdsProvider, a.id)) co_return;
  auto c = container();
  QPointer<AppRouter> nav = router();
  // No co_await lies between the test above and this mark, so a second tap finds the id set and
  // ends.
  IdMark mark(c->read(practiceHistoryContinuingIdsProvider), a.id);
  const AttemptOpening opening = openingFor(a);
  if (opening.byRoute) {
    auto pushed = nav->pushForResult(opening.location, opening.extra);
    co_await pushed;
  } else {
    auto pushed = nav->pushPageForResult(opening.page, opening.arguments);
    co_await pushed;
  }
  // From the first co_await on only locals are used, as the page may have closed. The mark still
  // holds, so the row shows as continuing until the new list is in.
  auto reloading = reloadHistory(c);
  co_await reloading;
}

void PracticeHistoryPageModel::review(const QString& id) {
  const auto a = attempt(id);
  // An old-style mock exam is not turned away here: it can be reviewed although it cannot be
  // continued.
  if (!a || !router() || inSet(practiceHistoryDeletingIdsProvider, id)) return;
  router()->pushPage(QStringLiteral("ExamAttemptReviewPage"),
                     {{QStringLiteral("examId"), a->id},
                      {QStringLiteral("title"), a->title.isEmpty() ? QStringLiteral("历史回看") : a->title},
                      {QStringLiteral("practiceTitle"), QStringLiteral("历史单题练习")}});
}

bool PracticeHistoryPageModel::mayAskDelete(const QString& id) const {
  return !inSet(practiceHistoryDeletingIdsProvider, id);
}

void PracticeHistoryPageModel::deleteConfirmed(const QString& id) {
  launch(deleteTask(id), QStringLiteral("删除练题记录"));
}

QCoro::Task<> PracticeHistoryPageModel::deleteTask(QString id) {
  if (id.isEmpty() || !hasContainer() || inSet(practiceHistoryDeletingIdsProvider, id)) co_return;
  auto alive = guardOf(this);
  auto c = container();
  IdMark deleting(c->read(practiceHistoryDeletingIdsProvider), id);
  auto removed = c->read(practiceHistoryRemovedIdsProvider);
  // The row disappears before the server has answered.
  addAttemptId(*removed, id);
  std::optional<QString> failure;
  try {
    auto attempts = c->read(attemptsServiceProvider);
    // This task hides the outer mark's name only inside the try block; the mark itself lasts to
    // the end of the coroutine.
    auto deleting = attempts->deleteAttempt(id);
    co_await deleting;
  } catch (...) {
    failure = friendlyErrorMessage(std::current_exception());
  }
  // After a failure the list is still right, and showing the row again is enough.
  if (!failure) {
    // The reloaded list no longer holds the attempt (or holds it again if the server kept it).
    auto reloading = reloadHistory(c);
    co_await reloading;
  }
  // Comes after the reload, or the old row would flash up again, and before the test of alive, or
  // the id would stay hidden in the container once the page had closed.
  removeAttemptId(*removed, id);
  if (!alive) co_return;
  if (failure) showFailure(QStringLiteral("删除失败: ") + *failure);
  else showMessage(QStringLiteral("删除成功"));
}

}  // namespace pellbrook
