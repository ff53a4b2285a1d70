/*
 * Holds what the home tab shows as plain members copied from the providers, and turns taps into
 * navigation. pageReady() subscribes and reads everything once; after that a provider's change
 * runs the matching read method, which copies the values again and emits the signal its properties
 * are bound to. readSubject() has to run before readStats(), which takes the subject from the
 * member the former sets. A new subject also starts three delayed jobs. The coroutines set a busy
 * flag against a second tap and check that the page still exists after waiting.
 */
#include "ui/pages/home/home_page_model.h"

#include <QQmlEngine>
#include <QTimer>
#include <QVariantMap>

#include <utility>

#include "constants/subject_abbreviations.h"
#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/platform/startup_milestones.h"
#include "data/areas/study_journey/journey_courses.h"
#include "data/areas/daily_practice/daily_practice_controller.h"
#include "data/areas/messages/messages_providers.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "services/analytics_service.h"
#include "services/question_update_checker.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/navigation/route_pages.h"
#include "ui/pages/home/home_entries.h"
#include "ui/widgets/subject_selection_dialog/subject_selection_dialog_model.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

// The delays are replaced before componentComplete() runs in the body, so whatever it starts
// already uses them. A delay of 0 still goes through the event loop: the work runs after the
// constructor has returned, not inside it.
HomePageModel::HomePageModel(std::shared_ptr<state::Container> container, AppRouter* router, UpdateCheck updateCheck,
                             QObject* parent)
    : PageModel(std::move(container), router, parent), updateCheckDelayMs_(0), updateCheck_(std::move(updateCheck)),
      dailyWarmUpDelayMs_(0), reviewBookSyncDelayMs_(0), reviewDayCheckMs_(20) {
  componentComplete();
}

HomePageModel::~HomePageModel() = default;

void HomePageModel::pageReady() {
  if (!hasContainer()) return;
  // The subject is read first because readStats() compares its id with the one the figures belong
  // to; the other way round the old subject's figures would stay under the new header.
  listen(currentSubjectProvider, [this](const auto&) {
    readSubject();
    readStats();
  });
  listen(offlineStatsProvider, [this](const auto&) { readStats(); });
  listen(filterOldQuestionsProvider, [this](const auto&) { readStats(); });
  listenToUserData(onlineStatsProvider, [this](const auto&) { readStats(); });
  listenToUserData(unreadMessageCountProvider, [this](const auto&) { readStats(); });
  listenToUserData(reviewOverviewProvider, [this](const auto&) { readReview(); });
  readSubject();
  readStats();
  readReview();
  // Due counts change when a day begins, whether or not anything was answered.
  reviewDay_ = reviewToday();
  // A unique connection keeps one tick from running the check twice should this method run again.
  // Qt can only recognise the duplicate because the slot is a member function and not a lambda.
  connect(&reviewDayCheck_, &QTimer::timeout, this, &HomePageModel::checkReviewDay, Qt::UniqueConnection);
  reviewDayCheck_.start(reviewDayCheckMs_);
}

// Drops what belonged to the person at once, without waiting for the providers. offline_ stays,
// since the question count and the countdown are the subject's: with 200 questions the progress
// reads "0/200" until the new user's figures arrive.
void HomePageModel::signedInUserChanged() {
  online_.reset();
  unread_ = 0;
  emit changed();
  reviewText_.clear();
  reviewDueCount_ = 0;
  emit reviewChanged();
  // The next user's book becomes their cards.
  if (subject_) scheduleReviewBookSync(subject_->id);
}

void HomePageModel::readSubject() {
  subject_ = container()->read(currentSubjectProvider)->subject();
  // The header and the entry cards are drawn from here on.
  StartupMilestones::instance().noteStartPageFilled();
  // Each subject gets its check and its warm-up once when it becomes current
  // (again after a switch away and back), some seconds after the page shows it.
  if (subject_ && subject_->id != scheduledSubjectId_) {
    // Remembering the id keeps a repeated notification for the same subject from starting the jobs
    // again. Losing the subject does not clear it, so A, none, A schedules once, while A, B, A
    // schedules three times.
    scheduledSubjectId_ = subject_->id;
    scheduleUpdateCheck(subject_->id);
    scheduleDailyWarmUp(subject_->id);
    scheduleReviewBookSync(subject_->id);
  }
  emit subjectChanged();
}

void HomePageModel::scheduleUpdateCheck(const QString& subjectId) {
  // The page is the timer's context object, so a page destroyed during the delay cancels the call.
  // The id is captured by value: the check runs for the subject it was scheduled for, even if
  // another has been chosen since.
  QTimer::singleShot(updateCheckDelayMs_, this, [this, subjectId] {
    // The check may call back long after it started, so the callback holds a guarded pointer and
    // does nothing once the page is gone.
    QPointer<HomePageModel> self(this);
    auto navigate = [self](const QString& location) {
      if (self) self->openOverHome(location);
    };
    auto check = updateCheck_ ? updateCheck_(this, navigate, subjectId)
                              : QuestionUpdateChecker::checkAndNavigate(this, navigate, subjectId);
    launch(std::move(check), QStringLiteral("检查题库更新"));
  });
}

// The subject's daily dashboard is fetched ahead, so that the daily page
// opens on it; a failure there is the page's to show, not home's.
void HomePageModel::scheduleDailyWarmUp(const QString& subjectId) {
  QTimer::singleShot(dailyWarmUpDelayMs_, this, [this, subjectId] {
    if (!hasContainer()) return;
    launch(warmDailyPracticeDashboard(container(), subjectId), QStringLiteral("每日打卡预热"));
  });
}

namespace {

// The cards it makes refresh the review card themselves; the container is
// held while it runs, the page need not be.
QCoro::Task<> syncReviewBook(std::shared_ptr<state::Container> container, QString subjectId) {
  auto syncing = syncWrongBookCards(*container, subjectId);
  co_await syncing;
}

}  // namespace

void HomePageModel::scheduleReviewBookSync(const QString& subjectId) {
  QTimer::singleShot(reviewBookSyncDelayMs_, this, [this, subjectId] {
    if (!hasContainer()) return;
    launch(syncReviewBook(container(), subjectId), QStringLiteral("同步错题复习卡片"));
  });
}

// Runs at each tick and mostly ends at the comparison. The new day is stored before the work
// starts, so one change of day causes one refresh. The days are only tested for being different,
// so a clock set back counts as a change too.
void HomePageModel::checkReviewDay() {
  const QString today = reviewToday();
  if (today == reviewDay_) return;
  reviewDay_ = today;
  if (!hasContainer()) return;
  refreshReviewOverview(*container());
  if (subject_) scheduleReviewBookSync(subject_->id);
}

// What opens by itself (the question-bank update) never covers another page:
// a practice set, a form being filled in or another tab keep the screen, and
// it opens once the user is back on home.
void HomePageModel::openOverHome(const QString& location) {
  if (!router()) return;
  // There is room for one waiting location: a later one replaces it, and the earlier is never
  // opened.
  waitingForHome_ = location;
  if (!homeWatch_) {
    // Queued: the router finishes the change that showed home before anything is pushed.
    homeWatch_ = connect(router(), &AppRouter::stacksChanged, this, &HomePageModel::openWaitingIfHomeShown,
                         Qt::QueuedConnection);
  }
  openWaitingIfHomeShown();
}

void HomePageModel::openWaitingIfHomeShown() {
  // The empty test also covers a queued call that arrives after the location has already been
  // taken.
  if (waitingForHome_.isEmpty() || !router() || router()->visiblePage().page != nav::pages::kHome) return;
  // The location is taken out before the push, so that a stack change caused by the push itself
  // finds nothing left to open.
  const QString location = std::exchange(waitingForHome_, QString());
  // Nothing waits any more: router changes need no watching until the next one.
  disconnect(homeWatch_);
  // The cleared handle is what makes the next openOverHome() connect again.
  homeWatch_ = {};
  router()->push(location);
}

// Reads all four sources again whichever of them changed, then emits once. Only the offline
// figures decide the page's status; a failure of the online figures, the unread count or the
// filter flag just puts that value back to its default.
void HomePageModel::readStats() {
  if (!hasContainer()) return;
  const QString subjectId = subject_ ? subject_->id : QString();
  if (subjectId != statsSubjectId_) {
    // Another subject: nothing of the previous one's figures is shown.
    statsSubjectId_ = subjectId;
    offline_.reset();
    online_.reset();
  }
  const auto offline = container()->read(offlineStatsProvider);
  offlineLoading_ = offline.isLoading();
  offlineFailed_ = offline.hasError();
  // While loading brings neither data nor an error, offline_ keeps its value and the page stays
  // ready. The error test comes second, so a failure clears the figures even if a value was read
  // just before.
  if (offline.hasData()) offline_ = offline.value();
  if (offlineFailed_) offline_.reset();
  if (offline_) {
    setPageStatus(PageStatus::Ready);
  } else if (offlineFailed_) {
    showError(friendlyErrorMessage(offline.error()));
  } else {
    showLoading();
  }
  const auto online = container()->read(onlineStatsProvider);
  if (online.hasData()) online_ = online.value();
  if (online.hasError()) online_.reset();
  const auto unread = container()->read(unreadMessageCountProvider);
  // Unlike the figures above, the count is not kept while it has no data: the badge disappears
  // until a number is there.
  unread_ = unread.hasData() ? unread.value() : 0;
  const auto flag = container()->read(filterOldQuestionsProvider);
  // With neither data nor an error the flag keeps its value, so a chip just switched by
  // toggleFilterNow() does not flip back while the stored flag loads.
  if (flag.hasData()) filterOn_ = flag.value();
  else if (flag.hasError()) filterOn_ = false;
  emit changed();
}

QString HomePageModel::subjectChip() const {
  return subject_ ? getSubjectAbbreviation(subject_->name) : QStringLiteral("选择科目");
}

QString HomePageModel::unreadBadge() const { return unreadBadgeText(unread_); }

// The done count is used only when the total is known too, so the text cannot read "35/0" while
// the total loads. With both it reads "35/200", with the total alone "0/200".
QString HomePageModel::progressText() const {
  const int total = offline_ ? offline_->totalCount : 0;
  const int done = offline_ && online_ ? online_->doneCount : 0;
  return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

double HomePageModel::progressValue() const {
  if (!offline_ || !online_) return 0.0;
  return progressFraction(online_->doneCount, offline_->totalCount);
}

QString HomePageModel::countdownText() const {
  // "--" while loading and when nobody could tell the countdown.
  return offline_ && offline_->countdownDays ? QString::number(*offline_->countdownDays) : QStringLiteral("--");
}

// QML gets only what it draws. The location and the analytics key stay behind, and activate()
// looks them up again by the card's key.
QVariantList HomePageModel::sections() const {
  QVariantList out;
  for (const HomeEntrySection& section : homeEntrySections(subject_)) {
    QVariantList cards;
    for (const HomeEntryCard& card : section.cards) {
      cards << QVariantMap{{QStringLiteral("key"), card.key},
                           {QStringLiteral("title"), card.title},
                           {QStringLiteral("icon"), card.icon}};
    }
    out << QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("cards"), cards}};
  }
  return out;
}

QObject* HomePageModel::newSubjectDialog() {
  if (!hasContainer()) return nullptr;
  // Deletion is put off to the event loop because QML may still be bound to the old dialog. The
  // guarded pointer is null if that dialog has already been destroyed.
  if (subjectDialog_) subjectDialog_->deleteLater();
  const auto hasCourse = [](const QString& id, const QString& name) {
    return journeyCourseForSubject(id, name) != nullptr;
  };
  subjectDialog_ = new SubjectSelectionDialogModel(*container(), hasCourse, this);
  // The chooser is a part of this page: what it says is said by the page.
  connect(subjectDialog_, &SubjectSelectionDialogModel::showMessage, this,
          [this](const QString& text, int durationMs) { showMessage(text, MessageKind::Info, durationMs); });
  // The dialog lives until the next call or the end of this page, its parent. Stating C++
  // ownership keeps QML's garbage collector from deleting an object handed out by an invokable
  // method.
  QQmlEngine::setObjectOwnership(subjectDialog_, QQmlEngine::CppOwnership);
  return subjectDialog_;
}

void HomePageModel::openSearch() {
  if (router()) router()->push(QStringLiteral("/search"));
}

void HomePageModel::openMessages() {
  if (router()) router()->push(QStringLiteral("/message"));
}

void HomePageModel::toggleFilter() { launch(toggleFilterNow(), QStringLiteral("切换过滤过时题")); }

QCoro::Task<> HomePageModel::toggleFilterNow() {
  if (!hasContainer() || filterBusy_) co_return;
  auto alive = guardOf(this);
  // The old value is kept in a local because readStats() may change filterOn_ while the save is
  // awaited; the new state and the message must both follow from what the user saw when tapping.
  const bool wasOn = filterOn_;
  filterBusy_ = true;
  emit changed();
  auto notifier = container()->read(filterOldQuestionsNotifierProvider);
  auto toggling = notifier->toggle(!wasOn);
  co_await toggling;
  // The page may have been destroyed during the wait, so no member may be touched before this
  // test.
  if (!alive) co_return;
  filterBusy_ = false;
  // A failed save is read from the notifier's status. The chip has not been switched here yet, so
  // there is nothing to undo, but the cleared busy flag still has to be announced.
  if (notifier->status() == FilterOldQuestionsNotifier::Status::Failed) {
    emit changed();
    showFailure(QStringLiteral("过滤设置保存失败：") + friendlyErrorMessage(notifier->error()), 3000);
    co_return;
  }
  // The chip follows at once; the stored flag is read again behind it.
  filterOn_ = !wasOn;
  emit changed();
  showMessage(wasOn ? QStringLiteral("已关闭过滤过时题") : QStringLiteral("已开启过滤过时题"), MessageKind::Info, 1000);
}

// Needs a container and does not test for one; activate(), through which each use passes, has
// returned by then if there is none.
std::optional<QString> HomePageModel::signedInUserId() const {
  const auto& user = container()->read(currentUserProvider)->state();
  if (!user) return std::nullopt;
  return user->id;
}

// Looks the key up among the cards of the subject as it is now. An unknown key, or a card that the
// present subject no longer shows, is neither reported nor opened.
void HomePageModel::activate(const QString& key) {
  if (!hasContainer() || !router()) return;
  std::optional<HomeEntryCard> found;
  for (const HomeEntrySection& section : homeEntrySections(subject_)) {
    for (const HomeEntryCard& card : section.cards) {
      // A copy is needed, since the sections are a temporary that is gone when the outer loop
      // ends.
      if (card.key == key) found = card;
    }
  }
  if (!found) return;
  if (!found->analyticsKey.isEmpty()) {
    auto& analytics = AnalyticsService::instance();
    // The report is launched and not awaited, so the page opens without waiting for it.
    launch(analytics.trackHomeActionClick(found->analyticsKey, found->title,
                                          AnalyticsService::buildCommonContext(subject_, signedInUserId().value_or(QString()))),
           QStringLiteral("首页入口统计"));
  }
  // Most cards lead to a location of their own; the rest need the user or a subject.
  if (!found->location.isEmpty()) router()->push(found->location);
  else if (key == QLatin1String("mock_exam_web")) openMockExamWebApp();
  else if (key == QLatin1String("animated_learning")) openAnimatedLearning();
  else if (key == QLatin1String("chapter_practice")) showMessage(QStringLiteral("请先选择科目"));
}

// Called from activate(), which has made sure of the container and the router. Sign-in is asked
// for before the subject, so a signed-out user without a subject sees only the sign-in request.
void HomePageModel::openMockExamWebApp() {
  const auto userId = signedInUserId();
  if (!userId) {
    showMessage(QStringLiteral("请先登录"));
    router()->push(QStringLiteral("/login"));
    return;
  }
  if (!subject_) {
    showMessage(QStringLiteral("请先选择科目"));
    return;
  }
  const QString address = legacyMockExamAddress(subject_->id, *userId, AppClock::get().nowMs());
  LogUtils::log(QStringLiteral("打开模拟机考: ") + address);
  router()->push(QStringLiteral("/webview-horizontal"),
                 QVariantMap{{QStringLiteral("url"), address}, {QStringLiteral("title"), QStringLiteral("模拟机考")}});
}

// Needs no sign-in: without a user the progress scope is "anonymous".
void HomePageModel::openAnimatedLearning() {
  router()->push(QStringLiteral("/webview"),
                 QVariantMap{{QStringLiteral("url"), animatedLearningAddress()},
                             {QStringLiteral("title"), QStringLiteral("动画学习")},
                             {QStringLiteral("learningUserScope"), animatedLearningScope(signedInUserId())}});
}

void HomePageModel::readReview() {
  if (!hasContainer()) return;
  const auto overview = container()->read(reviewOverviewProvider);
  // While the figures load again the last ones stay; a failure shows none.
  if (overview.hasData()) {
    // The count and the sentence come from the same overview, so the button and the text cannot
    // disagree.
    reviewDueCount_ = overview.value().dueCount;
    reviewText_ = reviewOverviewText(overview.value(), reviewToday());
  } else if (overview.hasError()) {
    reviewDueCount_ = 0;
    reviewText_.clear();
  }
  emit reviewChanged();
}

void HomePageModel::openReview() { launch(openReviewNow(), QStringLiteral("打开今日复习")); }

QCoro::Task<> HomePageModel::openReviewNow() {
  if (!hasContainer() || reviewOpening_ || !subject_) co_return;
  auto alive = guardOf(this);
  // The subject may change during the waits below; the copy makes sure the session opens for the
  // subject whose cards were looked up.
  const QString subjectId = subject_->id;
  reviewOpening_ = true;
  emit reviewChanged();
  QStringList ids;
  QString failure;
  bool removeMastered = false;
  try {
    auto finding = dueReviewQuestions(*container(), subjectId);
    ids = co_await finding;
    // Checked between the two waits as well, because the next call reaches the container through
    // this page.
    if (!alive) co_return;
    auto reading = bookRemovesOnRight(*container());
    removeMastered = co_await reading;
  } catch (const std::exception& e) {
    // Only a local is written here, as the page may be gone by the time an exception arrives; the
    // members wait for the test below.
    failure = friendlyErrorMessage(e);
  }
  if (!alive) co_return;
  reviewOpening_ = false;
  emit reviewChanged();
  // The failure is tested before the ids: if the second read fails, the ids are already filled in,
  // yet no session opens without knowing whether mastered questions are to be removed.
  if (!failure.isEmpty()) {
    showFailure(failure);
  } else if (ids.isEmpty()) {
    // The card offered due questions but none were found, so its figures are out of date and are
    // read again.
    refreshReviewOverview(*container());
    showMessage(QStringLiteral("今天没有要复习的错题"));
  } else {
    pushReviewSession(router(), ids, subjectId, removeMastered);
  }
}

}  // namespace pellbrook
