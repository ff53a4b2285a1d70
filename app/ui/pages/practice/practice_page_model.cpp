/*
 * Connects the practice screen to its session. Arguments are collected until the route transition
 * ends; becomeReady then fixes the session parameters, starts listening and shows the present
 * state. User actions go to the session, and its changes return through onSessionChanged, which
 * updates the question list, draft paper, comments, footer and page status before signalling the
 * view. Most getters read the session state afresh and fall back to a neutral value before it
 * exists, whereas the footer is worked out ahead and kept.
 */
#include "ui/pages/practice/practice_page_model.h"

#include <algorithm>
#include <cmath>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/json/json.h"
#include "data/areas/attempts/attempt_records.h"
#include "data/session/auth_state_provider.h"
#include "data/areas/practice/practice_session.h"
#include "data/areas/practice/practice_swipe_paging_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// For an answer that left every question answered although no completion came back and the session
// holds no error text.
const QString kSubmitFallback = QStringLiteral("已完成全部题目，但结算失败，请点击“完成每日打卡”重试");

}  // namespace

// Removes one leading prefix before the text is made friendly: "Bad state: no data" is passed on
// as "no data". The same words further inside a text stay.
QString PracticePageModel::sessionErrorMessage(QString error) {
  static const QString kStatePrefix = QStringLiteral("Bad state: ");
  if (error.startsWith(kStatePrefix)) error.remove(0, kStatePrefix.size());
  return friendlyErrorMessage(error);
}

PracticePageModel::PracticePageModel(QObject* parent)
    : PageModel(parent), frames_(eventLoopFrameScheduler()) {
  // The draft paper cannot show anything itself; a drawing that could not be stored is reported
  // through this signal.
  connect(&draftPaper_, &DraftPaper::message, this, [this](const QString& text) { showFailure(text); });
}

PracticePageModel::PracticePageModel(std::shared_ptr<state::Container> container, QVariantMap arguments,
                                               AppRouter* router, int entryId, QObject* parent)
    : PageModel(std::move(container), router, parent),
      arguments_(std::move(arguments)),
      entryId_(entryId),
      frames_(eventLoopFrameScheduler()) {
  connect(&draftPaper_, &DraftPaper::message, this, [this](const QString& text) { showFailure(text); });
  // Comes last, when the arguments, the entry id and the draft paper's connection are in place for
  // whatever completion sets off.
  componentComplete();
}

void PracticePageModel::pageReady() {
  registerPopInterceptor();
  start();
}

void PracticePageModel::setArguments(const QVariantMap& arguments) {
  // The screen's fields are given once; a later change would mean another session.
  if (arguments == arguments_ || params_) return;
  // Still replaceable here because becomeReady has not yet built params_ from them; from then on
  // the check above refuses a change.
  arguments_ = arguments;
  emit configured();
}

void PracticePageModel::routerReplaced(AppRouter* previous) {
  // The old router must let go first, or it would go on sending its pop requests to this model.
  if (previous) previous->releasePop(this);
  registerPopInterceptor();
}

void PracticePageModel::setEntryId(int id) {
  if (entryId_ == id) return;
  entryId_ = id;
  registerPopInterceptor();
  emit configured();
}

// The router, the entry id and readiness can arrive in different orders, so each of those events
// calls this again. Calls made too early return without effect, and the one that finds everything
// present registers. An id of zero or less counts as not given.
void PracticePageModel::registerPopInterceptor() {
  if (!isReady() || !router() || entryId_ <= 0) return;
  // The router keeps the callback, so it holds a weak pointer and does nothing once the model is
  // gone.
  QPointer<PracticePageModel> self(this);
  router()->interceptPop(entryId_, this, [self] {
    if (self) self->back();
  });
}

// --- opening ---------------------------------------------------------------------------

PracticeSessionParams PracticePageModel::paramsFromArguments(const QVariantMap& arguments) {
  PracticeSessionParams p = PracticeSessionParams::fromPageArguments(arguments);
  // loadState travels as a plain number. When it equals ResumeAttempt it overrides the start
  // chosen by fromPageArguments; another number leaves that choice as it is.
  if (arguments.value(QStringLiteral("loadState")).toInt() == static_cast<int>(SessionStart::ResumeAttempt)) {
    p.start = SessionStart::ResumeAttempt;
  }
  return p;
}

void PracticePageModel::start() {
  if (started_ || !isReady()) return;
  // Set before scheduling, so a second call while the transition is still running cannot schedule
  // the opening twice.
  started_ = true;
  // The page hands over its route lifecycle (`route`); without one the screen counts as entered.
  QPointer<PracticePageModel> self(this);
  auto ready = [self]() -> QCoro::Task<> {
    // The transition may end after the screen was closed, hence the check.
    if (self) self->becomeReady();
    co_return;
  };
  scheduleAfterRouteTransition(this, ready);
}

// The order matters: notifier() returns null until sessionProvider_ is set, and the provider is
// built from params_. The comment threads must exist before the first onSessionChanged, which
// loads the current question's thread into them.
void PracticePageModel::becomeReady() {
  if (routeReady_ || !hasContainer()) return;
  routeReady_ = true;
  params_ = paramsFromArguments(arguments_);
  sessionProvider_.emplace(practiceSessionProvider(*params_));
  commentThreads_.emplace(container());
  QPointer<PracticePageModel> self(this);
  listen(*sessionProvider_, [self](const auto&) {
    if (self) self->onSessionChanged();
  });
  listen(practiceSwipePagingSettingProvider, [self](const auto&) {
    if (self) emit self->changed();
  });
  listen(authStateProvider, [self](const auto&) {
    if (self) emit self->changed();
  });
  // Shows the state the session already has, without waiting for its next change.
  onSessionChanged();
}

// Null until becomeReady has run. Callers that await should keep the returned pointer, which holds
// the session even if the screen closes meanwhile.
std::shared_ptr<PracticeSession> PracticePageModel::notifier() const {
  if (!sessionProvider_ || !hasContainer()) return nullptr;
  return container()->read(*sessionProvider_);
}

const PracticeSessionState* PracticePageModel::sessionState() const {
  const auto n = notifier();
  // The shared pointer ends with this call, so the result is valid only while something else, such
  // as the container, holds the session. Use it at once and fetch it again after an await.
  return n ? &n->state() : nullptr;
}

void PracticePageModel::onSessionChanged() {
  const PracticeSessionState* s = sessionState();
  if (!s) return;
  // The list is refreshed before syncPageController may be asked to move to one of its questions.
  questions_.setQuestions(s->questions, s->pendingAnswers.questions);

  // A failure recorded while the set is on screen (an answer that could not be
  // uploaded, a failed settlement) is a message; the pager stays.
  if (s->error && !s->questions.isEmpty() && s->error != lastError_) {
    showFailure(sessionErrorMessage(*s->error));
  }
  // Stored even when there is no error. A failure that stays in the state is thus reported once,
  // while the same failure after a cleared error is reported again.
  lastError_ = s->error;

  if (!s->isLoading && !s->questions.isEmpty()) {
    const int index = s->currentIndex;
    // Session changes that keep the index, such as an answer or a favourite, skip this block, so
    // the board and comment thread are not loaded again under the user.
    if ((!lastIndex_ || *lastIndex_ != index) && index >= 0 && index < s->questions.size()) {
      const bool first = !lastIndex_.has_value();
      lastIndex_ = index;
      // The first index seen does not move the pager; later ones do, for instance when the session
      // jumps to another question.
      if (!first) syncPageController(index);
      const SessionQuestion& question = s->questions[index];
      // This call also stores the changed drawing of the question being left, so it belongs to a
      // real change of question.
      draftPaper_.show(index, question.question.id(), question.note.toOptional(), draftSaver());
      // The question's comment thread loads whenever it is shown.
      if (commentThreads_) commentThreads_->show(question.question.id());
      logQuestionRawData(question);
    }
  }
  // The footer and page status are kept values, so both are brought up to date before changed()
  // makes the view read them.
  refreshFooter();
  showSessionStatus();
  emit changed();
}

// --- what the screen shows ----------------------------------------------------------------

QString PracticePageModel::title() const { return shownAttemptTitle(arguments_.value(QStringLiteral("title")).toString()); }

QString PracticePageModel::action() const {
  const PracticeSessionState* s = sessionState();
  // Before the session opens, the action the screen was given stands in.
  return s ? s->action : arguments_.value(QStringLiteral("action")).toString();
}

// Before the session opens the screen counts as loading (showing no spinner
// while the route slides in); only a set that could not be shown fills the
// body with its failure.
void PracticePageModel::showSessionStatus() {
  const PracticeSessionState* s = sessionState();
  if (!s || s->isLoading) {
    showLoading();
  } else if (s->questions.isEmpty() && s->error) {
    // An error fills the body only when there are no questions; with questions on screen,
    // onSessionChanged has already shown it as a message.
    showError(sessionErrorMessage(*s->error));
  } else {
    setPageStatus(s->questions.isEmpty() ? PageStatus::Empty : PageStatus::Ready);
  }
}

bool PracticePageModel::resumeFailed() const {
  const PracticeSessionState* s = sessionState();
  // Needs both the session's flag and the error view, so the resume choices do not appear over a
  // usable set.
  return s && s->resumeFailed && pageStatus() == PageStatus::Error;
}

QString PracticePageModel::pendingUploadsText() const {
  const PracticeSessionState* s = sessionState();
  if (!s || s->pendingAnswers.waiting <= 0) return {};
  return QStringLiteral("%1 条作答待上传").arg(s->pendingAnswers.waiting);
}

QString PracticePageModel::setAsideText() const {
  const PracticeSessionState* s = sessionState();
  if (!s || s->pendingAnswers.setAside <= 0) return {};
  return QStringLiteral("%1 条作答未能保存到服务器").arg(s->pendingAnswers.setAside);
}

QString PracticePageModel::offlineKeepingText() const {
  const PracticeSessionState* s = sessionState();
  // The flag is positive and the text is the warning: it appears when answers are not kept
  // offline.
  if (!s || s->pendingAnswers.keptOffline) return {};
  return QStringLiteral("本地暂存不可用：未上传的作答在关闭应用后会丢失");
}

int PracticePageModel::currentIndex() const { return sessionField(&PracticeSessionState::currentIndex, 0); }
int PracticePageModel::totalQuestions() const { return sessionField(&PracticeSessionState::totalQuestions, 0); }
double PracticePageModel::progress() const { return sessionField(&PracticeSessionState::progress, 0.0); }
int PracticePageModel::rightCount() const { return sessionField(&PracticeSessionState::rightCount, 0); }
QDateTime PracticePageModel::startTime() const {
  const PracticeSessionState* s = sessionState();
  // Without a session the present moment is used, so a clock fed with it starts at about 00:00.
  return s ? s->startTime : QDateTime::currentDateTime();
}
bool PracticePageModel::showAnswerCard() const { return sessionField(&PracticeSessionState::showAnswerCard, false); }
bool PracticePageModel::showDraftPaper() const { return sessionField(&PracticeSessionState::showDraftPaper, false); }
bool PracticePageModel::isReciteMode() const { return sessionField(&PracticeSessionState::isReciteMode, false); }
double PracticePageModel::fontMultiple() const { return sessionField(&PracticeSessionState::fontMultiple, 1.0); }

bool PracticePageModel::swipeEnabled() const {
  // Paging by swipe counts as enabled until the setting can be read.
  if (!routeReady_ || !hasContainer()) return true;
  return container()->read(practiceSwipePagingSettingProvider)->state();
}

QString PracticePageModel::positionText() const {
  // The index counts from zero: index 4 of 20 reads 5/20.
  return QStringLiteral("%1/%2").arg(currentIndex() + 1).arg(totalQuestions());
}

bool PracticePageModel::logoutBannerShown() const {
  if (!routeReady_ || !hasContainer()) return false;
  return container()->read(authStateProvider)->state().status == AuthStatus::willLogout;
}

QString PracticePageModel::logoutReason() const {
  if (!logoutBannerShown()) return QStringLiteral("unknown");
  // An ending session without a recorded reason gives the same text as no ending at all, so
  // callers must ask logoutBannerShown() to tell them apart.
  return container()->read(authStateProvider)->state().reason.value_or(QStringLiteral("unknown"));
}

bool PracticePageModel::canGoPrevious() const {
  const PracticeSessionState* s = sessionState();
  return s && !s->questions.isEmpty() && s->currentIndex >= 1;
}

bool PracticePageModel::canGoNext() const {
  const PracticeSessionState* s = sessionState();
  // With five questions index 3 may go on and index 4 may not. For an empty set the right side is
  // -1, so index 0 is refused as well.
  return s && s->currentIndex < s->questions.size() - 1;
}

bool PracticePageModel::currentIsFavorite() const {
  const PracticeSessionState* s = sessionState();
  const SessionQuestion* q = s ? s->current() : nullptr;
  return q && q->isFavorite;
}

// Worked out when the session or the typed essay answers change, not on each
// of the footer's property reads (the essay check decodes the question).
void PracticePageModel::refreshFooter() {
  const PracticeSessionState* s = sessionState();
  if (!s) {
    // Without a session the footer is cleared, so an earlier one cannot linger.
    footer_ = {};
    return;
  }
  const SessionQuestion* q = s->current();
  // canSubmitEssayQuestion needs a question, so without a current one the flag is simply false.
  footer_ = dailyPracticeFooter(*s, q && canSubmitEssayQuestion(*q, essayAnswersByQuestion_));
}

double PracticePageModel::snapFontMultiple(double value) {
  // 1.26 becomes 12.6, rounds to 13 and gives 1.3. Clamping comes after rounding, so the result
  // cannot leave the allowed range.
  const double stepped = std::round(value * 10.0) / 10.0;
  return std::clamp(stepped, kMinFontMultiple, kMaxFontMultiple);
}

QString PracticePageModel::fontPercentOf(double value) {
  // Truncated; the small margin keeps 1.1 × 100 from reading as 109.
  return QString::number(static_cast<int>(std::floor(value * 100.0 + 1e-6))) + QLatin1Char('%');
}

// --- bar actions -------------------------------------------------------------------------

void PracticePageModel::toggleFavorite() { launch(toggleFavoriteTask(), QStringLiteral("收藏切换")); }

QCoro::Task<> PracticePageModel::toggleFavoriteTask() {
  auto alive = guardOf(this);
  auto n = notifier();
  if (!n) co_return;
  auto toggling = n->toggleFavorite();
  // The session reports this failure as text, empty on success. The local `n` keeps the session
  // alive during the wait, and the guard covers the model.
  const QString failure = co_await toggling;
  if (!alive) co_return;
  if (!failure.isEmpty()) showFailure(friendlyErrorMessage(failure));
}

void PracticePageModel::toggleReciteMode() {
  // Nothing is signalled here: the session's change comes back through onSessionChanged.
  if (auto n = notifier()) n->toggleReciteMode();
}

void PracticePageModel::setFontMultiple(double value) {
  if (auto n = notifier()) n->setFontMultiple(snapFontMultiple(value));
}

void PracticePageModel::setSwipeEnabled(bool enabled) {
  if (!hasContainer()) return;
  launch(container()->read(practiceSwipePagingSettingProvider)->setEnabled(enabled), QStringLiteral("左右滑动切题设置"));
}

// --- answering -----------------------------------------------------------------------------

void PracticePageModel::answerQuestion(int questionIndex, const QString& keys) {
  launch(answer(questionIndex, keys), QStringLiteral("作答"));
}

// The keys are taken by value because the coroutine can outlast the caller's string.
QCoro::Task<> PracticePageModel::answer(int questionIndex, QString keys) {
  auto n = notifier();
  // The session answers its current question, so a tap on a page that is no longer current, or not
  // yet, must not be recorded for it.
  if (!n || questionIndex != n->state().currentIndex) co_return;
  // The answer may finish a daily set; handleSubmission then opens the result page.
  auto submitting = handleSubmission(n->submitAnswer(keys), kSubmitFallback);
  co_await submitting;
}

void PracticePageModel::retryResume() {
  if (auto n = notifier()) n->retryResume();
}

void PracticePageModel::startNewAttempt() {
  if (auto n = notifier()) n->startNewAttempt();
}

void PracticePageModel::retryUploads() {
  if (auto n = notifier()) launch(n->retryUploads(), QStringLiteral("重新上传作答"));
}

void PracticePageModel::logQuestionRawData(const SessionQuestion& question) {
  // Repeated calls for the same question log nothing; returning to it after another one logs it
  // again.
  if (lastLoggedQuestionId_ == question.question.id()) return;
  lastLoggedQuestionId_ = question.question.id();
  const QString json = toQString(question.toJson()["question"].dump());
  LogUtils::log(QStringLiteral("========== 原始题目数据开始 =========="));
  LogUtils::log(QStringLiteral("QuestionId: ") + question.question.id());
  // Long text is split into pieces of 800 characters: 2000 characters make two full lines and one
  // of 400, as mid() stops at the end of the text.
  for (qsizetype i = 0; i < json.size(); i += 800) LogUtils::log(json.mid(i, 800));
  LogUtils::log(QStringLiteral("========== 原始题目数据结束 =========="));
}

}  // namespace pellbrook
