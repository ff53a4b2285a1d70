/*
 * Drives the page of one subject's daily practice: its calendar, the day's card, the feed and the
 * actions that open or redo a set. pageReady() settles whose day is shown, followSubject()
 * subscribes to that subject's controller, and controllerChanged() turns the controller's state
 * into the page status and starts the work that depends on it. The getters read the dashboard anew
 * on each call, so changed() is what brings them up to date. Opening and redoing go through
 * runPracticeAction(), which runs one action at a time and reports its failure.
 */
#include "ui/pages/daily_practice/daily_practice_page_model.h"

#include <chrono>

#include <QCoro/QCoroTimer>
#include <exception>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/errors/state_error.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/storage/subject_providers.h"
#include "data/storage/storage_service.h"
#include "data/session/user_data_owner_provider.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/daily_practice/daily_practice_texts.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

const QString kTimeoutMessage = QStringLiteral("请求超时了，已优先使用本地缓存；当前没有可用缓存，请稍后重试。");
const QString kLoadFallback = QStringLiteral("网络状态异常或服务暂时不可用，请稍后重试。");

QCoro::Task<> failWith(QString text) {
  // The co_return below is not reached, but it makes this function a coroutine: the exception is
  // kept in the task and rises where the task is awaited.
  throw ServiceError(text);
  co_return;
}

}  // namespace

DailyPracticePageModel::DailyPracticePageModel(QObject* parent) : PageModel(parent) {}

DailyPracticePageModel::DailyPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                               QString subjectId, QString dayKey, QObject* parent)
    : PageModel(std::move(container), router, parent),
      querySubjectId_(std::move(subjectId)),
      queryDayKey_(std::move(dayKey)) {
  componentComplete();
}

DailyPracticePageModel::~DailyPracticePageModel() = default;

void DailyPracticePageModel::setSubjectId(const QString& id) {
  if (querySubjectId_ == id) return;
  querySubjectId_ = id;
  emit argumentsChanged();
}

void DailyPracticePageModel::setDayKey(const QString& day) {
  if (queryDayKey_ == day) return;
  queryDayKey_ = day;
  emit argumentsChanged();
}

void DailyPracticePageModel::pageReady() {
  if (!hasContainer()) return;
  // Subscribed before the first read, so a change of subject after this point is heard, even while
  // a query's subject is being resolved.
  listen(currentSubjectProvider, [this](const auto&) { followSubject(); });
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  const QString wanted = querySubjectId_.trimmed();
  if (!wanted.isEmpty() && (!subject || subject->id != wanted)) {
    // The day of another subject (a message about a check-in there) is shown
    // as that subject's, and the app's subject stays what the user chose.
    resolvingQuerySubject_ = true;
    // While resolvingQuerySubject_ is set, followSubject() returns at once, so a change of the
    // app's subject cannot put another dashboard on screen before the query is settled.
    showLoading();
    launch(pinQuerySubject(wanted), QStringLiteral("每日打卡"));
    return;
  }
  followSubject();
}

QCoro::Task<> DailyPracticePageModel::pinQuerySubject(QString wanted) {
  auto alive = guardOf(this);
  std::optional<Subject> found;
  try {
    auto listing = state::awaitFuture(*container(), allSubjectsProvider);
    const std::vector<Subject> subjects = co_await listing;
    for (const Subject& subject : subjects) {
      if (subject.id == wanted) found = subject;
    }
  } catch (const std::exception&) {
    // An unknown subject: the current one is shown.
  }
  if (!alive) co_return;
  // Must be cleared before followSubject() below, which would otherwise do nothing and leave the
  // page loading.
  resolvingQuerySubject_ = false;
  if (found) {
    // A pinned id takes precedence in followSubject(), so later changes of the app's subject no
    // longer move this page.
    pinnedSubjectId_ = found->id;
    pinnedSubjectName_ = found->name;
  }
  followSubject();
  if (!found) co_return;
  // Said once the page is on screen, not under its entry transition.
  const QString text = QStringLiteral("正在查看「%1」的每日打卡，当前科目未切换").arg(found->name);
  scheduleAfterRouteTransition(this, [this, text]() -> QCoro::Task<> {
    showMessage(text);
    co_return;
  });
}

QString DailyPracticePageModel::title() const {
  const QString plain = QStringLiteral("每日打卡");
  // A pinned subject named 数学 gives 「数学」每日打卡; if its id or name is missing, the plain title is
  // used.
  if (pinnedSubjectId_.isEmpty() || pinnedSubjectName_.isEmpty()) return plain;
  return QStringLiteral("「%1」").arg(pinnedSubjectName_) + plain;
}

std::shared_ptr<DailyPracticeController> DailyPracticePageModel::controller() const { return controller_; }

std::optional<DailyPracticeDashboard> DailyPracticePageModel::dashboard() const {
  // No value while the controller is missing or has no data yet. Otherwise the caller gets a copy,
  // which stays valid across awaits and later state changes.
  if (!controller_ || !controller_->state().hasData()) return std::nullopt;
  return controller_->state().valueOrNull();
}

void DailyPracticePageModel::followSubject() {
  if (!hasContainer() || resolvingQuerySubject_) return;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  const QString id = !pinnedSubjectId_.isEmpty() ? pinnedSubjectId_ : subject ? subject->id : QString();
  // The same subject with a live subscription needs nothing; without this check every notice from
  // the subject provider would subscribe again. An id that stays empty also ends here.
  if (id == currentSubjectId_ && (id.isEmpty() || controllerSubscription_)) return;
  currentSubjectId_ = id;
  // The old subscription goes first, so no notice about the previous subject arrives while the new
  // one is set up.
  controllerSubscription_.reset();
  controller_.reset();
  if (id.isEmpty()) {
    showLoading();
    emit changed();
    return;
  }
  // The controller is the signed-in user's: another user gets another one,
  // and this listener hears of it.
  controllerSubscription_ =
      container()->listen(dailyPracticeControllerProvider(id), [this](const auto&) { controllerChanged(); });
  // Called once directly, so the controller's present state is shown without waiting for its next
  // change.
  controllerChanged();
}

void DailyPracticePageModel::controllerChanged() {
  if (!hasContainer() || currentSubjectId_.isEmpty()) return;
  auto current = container()->read(dailyPracticeControllerProvider(currentSubjectId_));
  if (current != controller_) {
    // True only when a controller was already held, which means the same subject's provider now
    // hands out another one. With the first controller there is no earlier feed to drop.
    const bool replaced = controller_ != nullptr;
    controller_ = std::move(current);
    if (replaced) {
      // Another user's (or subject's) dashboard: nothing of the last one stays.
      feedContextToken_.reset();
      feedSyncToken_.reset();
      feed_->clear();
    }
  }
  // Comes before syncFeedPreview(), so the ids of an earlier user or subject are cleared before a
  // new preview is merged with them.
  ensureLikedIdsLoaded();
  applyInitialTargetOnce();
  const DailyPracticeController::State& value = controller_->state();
  // Data is tested before the error, so a state that holds both keeps the dashboard on screen
  // instead of the error view.
  if (value.hasData()) {
    setPageStatus(PageStatus::Ready);
    syncFeedPreview(*value.valueOrNull());
  } else if (value.hasError()) {
    showError(failureWords(value.error()));
  } else {
    showLoading();
  }
  emit changed();
}

QString DailyPracticePageModel::failureWords(const std::exception_ptr& error) {
  // A timeout is recognised by its text, and the match is case-sensitive: "timeout" inside a
  // longer message counts, "Timeout" does not.
  if (pellbrook::errorText(error).contains(QLatin1String("timeout"))) return kTimeoutMessage;
  return friendlyErrorMessage(error, kLoadFallback);
}

void DailyPracticePageModel::reload() {
  // Passes no day, whereas refresh() asks for the day that is selected.
  if (controller_) launch(controller_->load(), QStringLiteral("每日打卡"));
}

// --- the query, once ------------------------------------------------------------

void DailyPracticePageModel::applyInitialTargetOnce() {
  // An empty subject id does not use up the single run, so the query's day still applies once a
  // subject is known.
  if (initialTargetApplied_ || currentSubjectId_.isEmpty()) return;
  // Set when the work is scheduled, not when it runs, because controllerChanged() may come again
  // during the transition.
  initialTargetApplied_ = true;
  scheduleAfterRouteTransition(this, [this] { return applyInitialTarget(); });
}

QCoro::Task<> DailyPracticePageModel::applyInitialTarget() {
  // The query's subject is the page's own by now (pinQuerySubject); only its day is left.
  const QString wantedDay = queryDayKey_.trimmed();
  const QString subjectId = currentSubjectId_;
  if (wantedDay.isEmpty() || subjectId.isEmpty()) co_return;
  try {
    auto target = container()->read(dailyPracticeControllerProvider(subjectId));
    auto loading = target->load(wantedDay);
    // Loading the wanted day changes the controller's state, and the page follows through its
    // subscription; nothing is assigned here.
    co_await loading;
  } catch (const std::exception&) {
    // The page stays on what it shows.
  }
}

// --- what the page shows -----------------------------------------------------------

QVariantMap DailyPracticePageModel::header() const {
  const auto d = dashboard();
  if (!d) return {};
  return {{QStringLiteral("badge"), daily::headerBadge(d->calendar.selectedDayKey)},
          {QStringLiteral("title"), d->themeCard.title},
          {QStringLiteral("participantsLabel"), QStringLiteral("累计参与")},
          {QStringLiteral("participants"), QString::number(d->heroStats.participantCount) + QStringLiteral("人")},
          // The count is of the day shown, which is not always today.
          {QStringLiteral("dayCountLabel"), d->themeCard.isToday ? QStringLiteral("今日打卡") : QStringLiteral("当日打卡")},
          {QStringLiteral("todayCount"), QString::number(d->heroStats.todayCheckinCount) + QStringLiteral("人")},
          {QStringLiteral("streak"), daily::streakFigure(d->themeCard.streakText)},
          {QStringLiteral("validTime"), d->themeCard.validTimeText},
          {QStringLiteral("deadline"), d->themeCard.deadlineText}};
}

QString DailyPracticePageModel::monthKey() const {
  const auto d = dashboard();
  return d ? d->calendar.monthKey : QString();
}

QVariantList DailyPracticePageModel::calendarDays() const {
  const auto d = dashboard();
  if (!d) return {};
  const auto& days = d->calendar.days;
  const QString& selected = d->calendar.selectedDayKey;
  // The range is half-open. Expanded it covers the whole list, so 35 days give 0 to 35 and the
  // last cell is index 34.
  const auto [first, end] =
      calendarExpanded_ ? std::pair<int, int>{0, static_cast<int>(days.size())} : daily::collapsedRange(days, selected);
  QVariantList cells;
  for (int i = first; i < end; ++i) {
    const DailyPracticeMonthDay& day = days[i];
    const bool isSelected = day.dayKey == selected;
    // The weekday label takes the index within the full list, not the place in the visible row: a
    // collapsed row starting at 14 passes 14 for its first cell. A selected day is not muted, and
    // tappable agrees with selectDay(), which refuses future days.
    cells << QVariantMap{{QStringLiteral("dayKey"), day.dayKey},
                         {QStringLiteral("label"), daily::weekdayLabel(i)},
                         {QStringLiteral("number"), daily::dayNumber(day.dayKey)},
                         {QStringLiteral("selected"), isSelected},
                         {QStringLiteral("completed"), day.completed},
                         {QStringLiteral("dot"), !day.completed && isSelected},
                         {QStringLiteral("outside"), !day.inCurrentMonth},
                         {QStringLiteral("muted"), !isSelected && (!day.inCurrentMonth || day.isFuture)},
                         {QStringLiteral("tappable"), !day.isFuture}};
  }
  return cells;
}

QVariantMap DailyPracticePageModel::card() const {
  const auto d = dashboard();
  if (!d) return {};
  // A day without a result shows zero questions and the percentage of 0.0 rather than blanks.
  const auto& summary = d->themeCard.resultSummary;
  return {{QStringLiteral("questionCount"), summary ? QString::number(summary->questionCount) : QStringLiteral("0")},
          {QStringLiteral("accuracy"), daily::percent(summary ? summary->objectiveAccuracy : 0.0)},
          {QStringLiteral("buttonText"), d->themeCard.buttonText}};
}

bool DailyPracticePageModel::actionEnabled() const {
  const auto d = dashboard();
  return d && d->themeCard.allowOpen && !actionInFlight_;
}

// --- the calendar ---------------------------------------------------------------------

void DailyPracticePageModel::toggleCalendar() {
  calendarExpanded_ = !calendarExpanded_;
  emit changed();
}

void DailyPracticePageModel::selectDay(const QString& dayKey) {
  const auto d = dashboard();
  // A dashboard implies a controller, so controller_ can be used below without a check of its own.
  if (!d) return;
  for (const DailyPracticeMonthDay& day : d->calendar.days) {
    if (day.dayKey != dayKey) continue;
    // Future days are refused here as well, whatever the view allows. A key that is not among the
    // calendar's days falls out of the loop and loads nothing.
    if (day.isFuture) return;
    launch(controller_->load(dayKey), QStringLiteral("每日打卡"));
    return;
  }
}

void DailyPracticePageModel::refresh() {
  const auto d = dashboard();
  if (!controller_) return;
  // After a failed first load there is no dashboard and so no selected day; the load then runs
  // without one.
  launch(controller_->load(d ? std::optional<QString>(d->calendar.selectedDayKey) : std::nullopt),
         QStringLiteral("每日打卡"));
}

// --- the day's set --------------------------------------------------------------------

void DailyPracticePageModel::runThemeAction() { launch(themeActionTask(), QStringLiteral("每日打卡")); }

QCoro::Task<> DailyPracticePageModel::themeActionTask() {
  const auto d = dashboard();
  if (!d || actionInFlight_) co_return;
  const daily::ThemeAction action = daily::themeAction(*d);
  switch (action.kind) {
    case daily::ThemeAction::Kind::None:
      co_return;
    case daily::ThemeAction::Kind::Redo:
      // Only raises the question. The reset waits for confirmRedo(), and cancelRedo() takes the
      // question back with nothing changed.
      redoAsked_ = true;
      emit changed();
      co_return;
    case daily::ThemeAction::Kind::View: {
      // A past day is only looked at: nothing is reloaded after it.
      auto viewing = runPracticeAction([this, action] {
        // A refusal is thrown through failWith(), so runPracticeAction() shows it in the same way
        // as a failure to open.
        return action.refusal.isEmpty() ? openRoute(action.extra) : failWith(action.refusal);
      });
      co_await viewing;
      co_return;
    }
    case daily::ThemeAction::Kind::Open: {
      // Unlike the view of a past day, openPractice() reloads the day once the screen has closed.
      auto opening = runPracticeAction([this, today = d->today] { return openPractice(today); });
      co_await opening;
      co_return;
    }
  }
}

void DailyPracticePageModel::confirmRedo() { launch(confirmRedoTask(), QStringLiteral("每日打卡")); }

void DailyPracticePageModel::cancelRedo() {
  if (!redoAsked_) return;
  redoAsked_ = false;
  emit changed();
}

QCoro::Task<> DailyPracticePageModel::confirmRedoTask() {
  if (!redoAsked_) co_return;
  // Cleared before the work starts, so a second confirmation ends at the check above and cannot
  // reset the set twice.
  redoAsked_ = false;
  emit changed();
  auto redoing = runPracticeAction([this]() -> QCoro::Task<> {
    // A local copy of the pointer keeps the controller alive through the reset, even if the page
    // moves to another one meanwhile.
    auto target = controller_;
    if (!target) throw StateError(QStringLiteral("每日打卡数据未加载"));
    auto alive = guardOf(this);
    auto resetting = target->reset();
    DailyPracticeToday fresh = co_await resetting;
    // The reset has gone through by now, but a closed page must not push a new screen.
    if (!alive) co_return;
    auto opening = openPractice(fresh);
    co_await opening;
  });
  co_await redoing;
}

QCoro::Task<> DailyPracticePageModel::runPracticeAction(std::function<QCoro::Task<>()> action) {
  // `action` is taken by value and so lives in this coroutine's frame. That matters because a
  // lambda coroutine reads its captures through the lambda object, which has to outlast the whole
  // run.
  if (actionInFlight_) co_return;
  actionInFlight_ = true;
  emit changed();
  auto alive = guardOf(this);
  // The busy button is drawn before the action starts.
  auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await turn;
  if (!alive) co_return;
  QString failure;
  try {
    auto running = action();
    co_await running;
  } catch (const std::exception& error) {
    failure = friendlyErrorMessage(error);
  }
  if (!alive) co_return;
  if (!failure.isEmpty()) showFailure(QStringLiteral("打开每日打卡失败：") + failure);
  // Cleared after success and failure alike. Until then, including the time a pushed screen is
  // awaited, actionEnabled() is false and further actions are dropped.
  actionInFlight_ = false;
  emit changed();
}

QCoro::Task<> DailyPracticePageModel::openRoute(QVariantMap extra) {
  auto pushed = router()->pushForResult(QStringLiteral("/daily_practice/do"), extra);
  co_await pushed;
}

QCoro::Task<> DailyPracticePageModel::openPractice(DailyPracticeToday today) {
  auto alive = guardOf(this);
  auto pushed = router()->pushForResult(QStringLiteral("/daily_practice/do"), daily::openExtra(today));
  co_await pushed;
  // The page may have gone while the practice screen was open, and the code below needs its
  // members and its container.
  if (!alive || !hasContainer()) co_return;
  // The practice screen closed: the day shows what was done.
  const QString subjectId = today.subjectId.isEmpty() ? currentSubjectId_ : today.subjectId;
  if (subjectId.isEmpty()) co_return;
  // Looked up by the set's own subject, which may differ from the page's; today.dayKey makes the
  // reload show the day that was practised.
  auto target = container()->read(dailyPracticeControllerProvider(subjectId));
  auto reloading = target->load(today.dayKey);
  co_await reloading;
}

void DailyPracticePageModel::openWrongAnswers() { router()->pushPage(QStringLiteral("WrongAnswersPage"), {}); }

void DailyPracticePageModel::openFavorites() { router()->pushPage(QStringLiteral("FavoritesPage"), {}); }

}  // namespace pellbrook
