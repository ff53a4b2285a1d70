/*
 * Runs the AI practice page: the filter becomes a request for question ids, the practice route is
 * pushed with them, and the attempt list is loaded again when that route closes. Continuing and
 * deleting an attempt end in the same loadHistory(), whose result feeds both the rows and the
 * statistics. The work is done in coroutines that may outlast the page, so each takes a guard and
 * tests it after a wait before touching members. busy_ holds the ids being continued or deleted,
 * and historyUpdated() must follow a change to it or to the list.
 */
#include "ui/pages/ai_practice/ai_practice_page_model.h"

#include <utility>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/time/shown_time.h"
#include "core/errors/app_error.h"
#include "data/areas/ai_practice/ai_practice_service.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kUnknown = QStringLiteral("—");

}  // namespace

AiPracticeFilterPageModel::AiPracticeFilterPageModel(QObject* parent) : DeleteConfirmingPageModel(parent) {}

AiPracticeFilterPageModel::AiPracticeFilterPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QObject* parent)
    : DeleteConfirmingPageModel(std::move(container), router, parent) {
  componentComplete();
}

void AiPracticeFilterPageModel::pageReady() {
  if (!hasContainer()) return;
  // The attempts are the signed-in user's: another user's list is fetched anew.
  listenToUserData(userDataOwnerProvider, [](const auto&) {});
  // Offered once, for the subject current when the page opens.
  if (container()->read(isAdvancedSubjectProvider)) {
    // Widens typeChoices() from three texts to four and lets setQuestionType() accept the essay
    // position; the signal makes the view read the choices again.
    essayOffered_ = true;
    emit filterChanged();
  }
  launch(loadHistory(), QStringLiteral("加载AI练习记录"));
}

// Empties everything that belonged to the previous user before loading, so their rows are not on
// show while the new list is fetched. A pending delete question is cancelled too, since its id
// names one of those rows. The filter stays as it is.
void AiPracticeFilterPageModel::signedInUserChanged() {
  entries_.clear();
  aggregate_ = {};
  busy_.clear();
  cancelDelete();
  historyUpdated();
  launch(loadHistory(), QStringLiteral("加载AI练习记录"));
}

void AiPracticeFilterPageModel::setKeyword(const QString& keyword) {
  if (keyword == keyword_) return;
  keyword_ = keyword;
  emit filterChanged();
}

void AiPracticeFilterPageModel::setQuestionState(int position) {
  // The position is cast straight to the enum, so stateChoices() must list its texts in the enum's
  // order.
  if (position < 0 || position > static_cast<int>(AiQuestionState::answered)) return;
  state_ = static_cast<AiQuestionState>(position);
  emit filterChanged();
}

void AiPracticeFilterPageModel::setQuestionType(int position) {
  // The upper bound follows typeChoices(): the essay type is refused unless its text is offered.
  // Here too the order of the texts must match the enum.
  const int last = static_cast<int>(essayOffered_ ? AiQuestionType::essay : AiQuestionType::caseStudy);
  if (position < 0 || position > last) return;
  type_ = static_cast<AiQuestionType>(position);
  emit filterChanged();
}

void AiPracticeFilterPageModel::setQuantity(double quantity) {
  const double snapped = aiQuantityOf(quantity);
  // The snapped value is compared, so a slider moving within one step sends no signal.
  if (snapped == quantity_) return;
  quantity_ = snapped;
  emit filterChanged();
}

QString AiPracticeFilterPageModel::quantityText() const {
  // quantity_ starts from its initialiser, which has not passed through setQuantity(), so it is
  // snapped here as well.
  return QString::number(aiQuantityOf(quantity_)) + QStringLiteral("题");
}

QStringList AiPracticeFilterPageModel::stateChoices() const {
  return {QStringLiteral("全部"), QStringLiteral("未做题"), QStringLiteral("已做题")};
}

QStringList AiPracticeFilterPageModel::typeChoices() const {
  QStringList choices{QStringLiteral("全部"), QStringLiteral("选择"), QStringLiteral("案例")};
  if (essayOffered_) choices << QStringLiteral("论文");
  return choices;
}

AiPracticeRequest AiPracticeFilterPageModel::request(const QString& subjectId) const {
  return buildAiPracticeRequest(subjectId, keyword_, state_, type_, quantity_);
}

// Gives nullopt both without a container and without a chosen subject; callers need not tell the
// two apart.
std::optional<QString> AiPracticeFilterPageModel::currentSubjectId() const {
  if (!hasContainer()) return std::nullopt;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) return std::nullopt;
  return subject->id;
}

void AiPracticeFilterPageModel::setStarting(bool on) {
  if (on == starting_) return;
  starting_ = on;
  emit startingChanged();
}

void AiPracticeFilterPageModel::start() {
  if (startRunning_) return;
  launch(startTask(), QStringLiteral("开始智能练题"));
}

// Fetches the question ids, opens the practice with them, waits for it to close and reloads the
// list. startRunning_ is tested here as well as in start(), because this task is public and can be
// awaited directly. Each way out after the flag is set must clear it, unless the page is gone, or
// later starts would be ignored.
QCoro::Task<> AiPracticeFilterPageModel::startTask() {
  if (startRunning_ || !hasContainer()) co_return;
  const auto subjectId = currentSubjectId();
  if (!subjectId) {
    showFailure(QStringLiteral("请先选择科目"));
    co_return;
  }
  auto alive = guardOf(this);
  startRunning_ = true;
  setStarting(true);
  // Taken before the wait, so changing the filter while the questions are fetched does not alter
  // this set.
  const AiPracticeRequest r = request(*subjectId);
  QStringList ids;
  std::optional<QString> failure;
  try {
    auto service = container()->read(aiPracticeServiceProvider);
    auto asking = service->questionIds(r);
    ids = co_await asking;
    if (!alive) co_return;
    // An empty answer is treated as a failure, which keeps a practice without questions from
    // opening.
    if (ids.isEmpty()) failure = QStringLiteral("没有匹配的题目");
  } catch (const ServiceError& refused) {
    failure = friendlyErrorMessage(refused);
  } catch (...) {
    failure = QStringLiteral("加载题目失败: ") + friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  // The button's busy look ends here, while startRunning_ stays set to block a second start under
  // the open practice.
  setStarting(false);
  if (failure || !router()) {
    startRunning_ = false;
    if (failure) showFailure(*failure);
    co_return;
  }
  auto practising = router()->pushForResult(
      QStringLiteral("/ai_practice/practice"),
      QVariantMap{{QStringLiteral("subjectId"), *subjectId},
                  {QStringLiteral("objectName"), QStringLiteral("智能练题")},
                  {QStringLiteral("questionIds"), ids}});
  // Resumes when the practice route delivers its result.
  co_await practising;
  if (!alive) co_return;
  startRunning_ = false;
  // The attempt just made is listed.
  auto reloading = loadHistory();
  co_await reloading;
}

void AiPracticeFilterPageModel::reload() { launch(loadHistory(), QStringLiteral("加载AI练习记录")); }

// Takes the attempt by value: the coroutine keeps its own copy across the wait and then moves it
// into the entry.
QCoro::Task<AiPracticeFilterPageModel::Entry> AiPracticeFilterPageModel::buildEntry(PracticeAttempt attempt) {
  auto service = container()->read(aiPracticeServiceProvider);
  auto summarizing = service->summaryOf(attempt);
  AiPracticeHistorySummary summary = co_await summarizing;
  co_return Entry{std::move(attempt), summary};
}

// Reads the subject's attempts, then a summary for each, into local variables, and replaces the
// shown list only at the end. Without a subject the list is simply emptied and no error is shown.
QCoro::Task<> AiPracticeFilterPageModel::loadHistory() {
  const auto subjectId = currentSubjectId();
  if (!subjectId) {
    historyLoading_ = false;
    historyError_.clear();
    entries_.clear();
    aggregate_ = {};
    historyUpdated();
    co_return;
  }
  auto alive = guardOf(this);
  // Numbers this load so that a late answer can be recognised. If load 1 is still waiting when
  // load 2 starts, loadNumber_ is 2, and load 1 finds 1 != 2 and leaves the members alone.
  const int number = ++loadNumber_;
  historyLoading_ = true;
  historyUpdated();
  std::vector<Entry> loaded;
  std::optional<QString> failure;
  try {
    auto service = container()->read(aiPracticeServiceProvider);
    auto listing = service->attempts(*subjectId);
    const std::vector<PracticeAttempt> attempts = co_await listing;
    if (!alive) co_return;
    // Every detail is in flight together.
    std::vector<QCoro::Task<Entry>> details;
    details.reserve(attempts.size());
    // A QCoro task starts running when it is called, so this loop sends the requests and the next
    // one only collects them. Awaiting in list order keeps the rows in the service's order,
    // whichever summary arrives first.
    for (const PracticeAttempt& a : attempts) details.push_back(buildEntry(a));
    for (auto& detail : details) {
      Entry e = co_await detail;
      loaded.push_back(std::move(e));
    }
  } catch (...) {
    // One failing summary lands here too and fails the whole load; no partial list is shown.
    failure = friendlyErrorMessage(std::current_exception());
    LogUtils::log(QStringLiteral("获取AI练习历史失败: ") + *failure);
  }
  // Must come before any member is written: the page may be gone, or a newer load may own
  // historyLoading_ and the list.
  if (!alive || number != loadNumber_) co_return;
  historyLoading_ = false;
  if (failure) {
    historyError_ = *failure;
    entries_.clear();
    aggregate_ = {};
  } else {
    historyError_.clear();
    entries_ = std::move(loaded);
    std::vector<AiPracticeHistorySummary> summaries;
    for (const Entry& e : entries_) summaries.push_back(e.summary);
    aggregate_ = buildAiPracticeAggregateStats(summaries);
  }
  historyUpdated();
}

// Derives the page status from the error, the loading flag and the rows. A reload with rows on
// show stays Ready instead of going back to the spinner. After a failure the rows are empty, so a
// retry shows the spinner and not the old error.
void AiPracticeFilterPageModel::historyUpdated() {
  if (!historyError_.isEmpty() && !historyLoading_) {
    showError(historyError_);
  } else if (historyLoading_ && entries_.empty()) {
    showLoading();
  } else {
    setPageStatus(entries_.empty() ? PageStatus::Empty : PageStatus::Ready);
  }
  emit historyChanged();
}

QVariantMap AiPracticeFilterPageModel::stats() const {
  // A failed load empties aggregate_, so its numbers would read as real results; the dash is shown
  // in their place.
  const bool known = historyError_.isEmpty();
  const auto number = [known](qint64 v) { return known ? QString::number(v) : kUnknown; };
  return {{QStringLiteral("attempts"), number(aggregate_.attempts)},
          {QStringLiteral("answered"), number(aggregate_.answered)},
          {QStringLiteral("right"), number(aggregate_.right)},
          {QStringLiteral("accuracyText"), known ? accuracyText(aggregate_.right, aggregate_.judgedAnswered) : kUnknown}};
}

QVariantList AiPracticeFilterPageModel::entries() const {
  QVariantList rows;
  for (const Entry& e : entries_) {
    const AiPracticeHistorySummary& s = e.summary;
    rows << QVariantMap{
        {QStringLiteral("id"), e.attempt.id},
        {QStringLiteral("title"), shownAttemptTitle(e.attempt.title)},
        {QStringLiteral("timeText"), e.attempt.start ? shownTime(*e.attempt.start, QStringLiteral("MM月dd日 HH:mm"))
                                                     : QStringLiteral("时间未知")},
        {QStringLiteral("progressText"), s.progressText()},
        {QStringLiteral("accuracyText"), s.judged ? QStringLiteral("%1 (%2/%3)")
                                                         .arg(accuracyText(s.right, s.answered))
                                                         .arg(s.right)
                                                         .arg(s.answered)
                                                   : QStringLiteral("暂无法获取")},
        {QStringLiteral("busy"), busy_.contains(e.attempt.id)}};
  }
  return rows;
}

// The pointer leads into entries_ and dies when a load replaces the list, so it must not be kept
// across a co_await.
const AiPracticeFilterPageModel::Entry* AiPracticeFilterPageModel::entry(const QString& id) const {
  for (const Entry& e : entries_) {
    if (e.attempt.id == id) return &e;
  }
  return nullptr;
}

void AiPracticeFilterPageModel::continueAttempt(const QString& id) {
  launch(continueTask(id), QStringLiteral("继续AI练习"));
}

// The id is a copy because the caller's reference may end before the task does. An id not in the
// list, or already busy, is ignored. Marking it busy also makes mayAskDelete() refuse while the
// practice is open.
QCoro::Task<> AiPracticeFilterPageModel::continueTask(QString id) {
  const auto subjectId = currentSubjectId();
  if (!subjectId || !router() || !entry(id) || busy_.contains(id)) co_return;
  auto alive = guardOf(this);
  busy_.insert(id);
  historyUpdated();
  auto practising = router()->pushForResult(QStringLiteral("/ai_practice/practice?examId=") + id,
                                            QVariantMap{{QStringLiteral("subjectId"), *subjectId},
                                                        {QStringLiteral("objectName"), QStringLiteral("AI智能刷题")}});
  co_await practising;
  if (!alive) co_return;
  busy_.remove(id);
  historyUpdated();
  auto reloading = loadHistory();
  co_await reloading;
}

void AiPracticeFilterPageModel::review(const QString& id) {
  const Entry* e = entry(id);
  if (!e || !router()) return;
  router()->pushPage(QStringLiteral("ExamAttemptReviewPage"),
                     {{QStringLiteral("examId"), id},
                      {QStringLiteral("title"), shownAttemptTitle(e->attempt.title)},
                      {QStringLiteral("practiceTitle"), QStringLiteral("AI 单题练习")}});
}

void AiPracticeFilterPageModel::deleteConfirmed(const QString& id) {
  launch(deleteTask(id), QStringLiteral("删除AI练习记录"));
}

QCoro::Task<> AiPracticeFilterPageModel::deleteTask(QString id) {
  // Tested again although mayAskDelete() did so, since the attempt may have become busy between
  // the question and its confirmation.
  if (id.isEmpty() || busy_.contains(id) || !hasContainer()) co_return;
  auto alive = guardOf(this);
  busy_.insert(id);
  historyUpdated();
  QString message;
  bool deleted = false;
  try {
    auto attempts = container()->read(attemptsServiceProvider);
    auto deleting = attempts->deleteAttempt(id);
    co_await deleting;
    deleted = true;
  } catch (const ServiceError& refused) {
    message = friendlyErrorMessage(refused);
  } catch (...) {
    message = QStringLiteral("删除失败: ") + friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  // Released on success and failure alike, so that after a refused deletion the row can be used
  // again. After a success the row itself goes only with the reload below.
  busy_.remove(id);
  historyUpdated();
  if (!deleted) {
    showFailure(message);
    co_return;
  }
  showMessage(QStringLiteral("删除成功"));
  auto reloading = loadHistory();
  co_await reloading;
}

}  // namespace pellbrook
