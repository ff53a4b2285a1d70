#include "ui/pages/practice/practice_page_model.h"

#include <algorithm>
#include <cmath>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/json/json.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/notes/my_comments_providers.h"
#include "data/areas/notes/notes_providers.h"
#include "data/areas/wrong_answers/wrong_answers_providers.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "ui/pages/practice/session/practice_session.h"
#include "ui/providers/practice_swipe_paging_provider.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kSubmitFallback = QStringLiteral("已完成全部题目，但结算失败，请点击“完成每日打卡”重试");
const QString kDraftNotSavedOnLeave = QStringLiteral("草稿纸未能保存，再按一次返回将放弃未保存的草稿");

// The last save of a drawing, when the screen has gone.
QCoro::Task<> storeLastDraft(DraftPaper::Saver saver, DraftPaper::Pending draft) {
  auto saving = saver(draft.json, draft.questionIndex);
  const QString failure = co_await saving;
  if (!failure.isEmpty()) LogUtils::log(QStringLiteral("保存草稿纸失败: ") + failure);
}

}  // namespace

QString PracticePageModel::sessionErrorMessage(QString error) {
  static const QString kStatePrefix = QStringLiteral("Bad state: ");
  if (error.startsWith(kStatePrefix)) error.remove(0, kStatePrefix.size());
  return friendlyErrorMessage(error);
}

QCoro::Task<> finishExpiredSessionCleanup(QCoro::Task<> invalidation, std::function<void()> reset) {
  try {
    co_await std::move(invalidation);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("清理失效登录状态失败: ") + QString::fromUtf8(e.what()));
  }
  if (reset) reset();
}

PracticePageModel::PracticePageModel(QObject* parent)
    : PageModel(parent), frames_(eventLoopFrameScheduler()) {
  connect(&draftPaper_, &DraftPaper::message, this, &PracticePageModel::message);
}

PracticePageModel::PracticePageModel(std::shared_ptr<state::Container> container, QVariantMap arguments,
                                               AppRouter* router, int entryId, QObject* parent)
    : PageModel(std::move(container), router, parent),
      arguments_(std::move(arguments)),
      entryId_(entryId),
      frames_(eventLoopFrameScheduler()) {
  connect(&draftPaper_, &DraftPaper::message, this, &PracticePageModel::message);
  componentComplete();
}

PracticePageModel::~PracticePageModel() {
  // A screen that goes another way than back (its stack replaced) still keeps
  // the drawing: the saves hold the session until they are done.
  if (notifier()) {
    const DraftPaper::Saver saver = draftSaver();
    for (const DraftPaper::Pending& draft : draftPaper_.pending()) {
      launch(storeLastDraft(saver, draft), QStringLiteral("保存草稿纸"));
    }
  }
  // A screen left another way than back (its stack replaced) still makes the
  // home figures fresh.
  if (!exitPrepared_ && hasContainer()) invalidateHomeStats(*container());
  if (router()) router()->releasePop(this);
  stopListening();
}

void PracticePageModel::pageReady() {
  registerPopInterceptor();
  start();
}

void PracticePageModel::setArguments(const QVariantMap& arguments) {
  // The screen's fields are given once; a later change would mean another session.
  if (arguments == arguments_ || params_) return;
  arguments_ = arguments;
  emit configured();
}

void PracticePageModel::routerReplaced(AppRouter* previous) {
  if (previous) previous->releasePop(this);
  registerPopInterceptor();
}

void PracticePageModel::setEntryId(int id) {
  if (entryId_ == id) return;
  entryId_ = id;
  registerPopInterceptor();
  emit configured();
}

void PracticePageModel::registerPopInterceptor() {
  if (!isReady() || !router() || entryId_ <= 0) return;
  QPointer<PracticePageModel> self(this);
  router()->interceptPop(entryId_, this, [self] {
    if (self) self->back();
  });
}

// --- opening ---------------------------------------------------------------------------

PracticeSessionParams PracticePageModel::paramsFromArguments(const QVariantMap& arguments) {
  PracticeSessionParams p = PracticeSessionParams::fromPageArguments(arguments);
  if (arguments.value(QStringLiteral("loadState")).toInt() == static_cast<int>(SessionStart::ResumeAttempt)) {
    p.start = SessionStart::ResumeAttempt;
  }
  return p;
}

void PracticePageModel::start() {
  if (started_ || !isReady()) return;
  started_ = true;
  // The page hands over its route lifecycle (`route`); without one the screen counts as entered.
  QPointer<PracticePageModel> self(this);
  auto ready = [self]() -> QCoro::Task<> {
    if (self) self->becomeReady();
    co_return;
  };
  scheduleAfterRouteTransition(this, ready);
}

void PracticePageModel::becomeReady() {
  if (routeReady_ || !hasContainer()) return;
  routeReady_ = true;
  params_ = paramsFromArguments(arguments_);
  sessionProvider_.emplace(practiceSessionProvider(*params_));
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
  onSessionChanged();
}

std::shared_ptr<PracticeSession> PracticePageModel::notifier() const {
  if (!sessionProvider_ || !hasContainer()) return nullptr;
  return container()->read(*sessionProvider_);
}

const PracticeSessionState* PracticePageModel::sessionState() const {
  const auto n = notifier();
  return n ? &n->state() : nullptr;
}

void PracticePageModel::onSessionChanged() {
  const PracticeSessionState* s = sessionState();
  if (!s) return;
  questions_.setQuestions(s->questions, s->pendingAnswers.questions);

  // A failure recorded while the set is on screen (an answer that could not be
  // uploaded, a failed settlement) is a message; the pager stays.
  if (s->error && !s->questions.isEmpty() && s->error != lastError_) {
    emit message(sessionErrorMessage(*s->error));
  }
  lastError_ = s->error;

  if (!s->isLoading && !s->questions.isEmpty()) {
    const int index = s->currentIndex;
    if ((!lastIndex_ || *lastIndex_ != index) && index >= 0 && index < s->questions.size()) {
      const bool first = !lastIndex_.has_value();
      lastIndex_ = index;
      if (!first) syncPageController(index);
      const SessionQuestion& question = s->questions[index];
      draftPaper_.show(index, question.question.id, question.note, draftSaver());
      logQuestionRawData(question);
    }
  }
  refreshFooter();
  emit changed();
}

// --- what the screen shows ----------------------------------------------------------------

QString PracticePageModel::title() const { return arguments_.value(QStringLiteral("title")).toString(); }

QString PracticePageModel::action() const {
  const PracticeSessionState* s = sessionState();
  return s ? s->action : arguments_.value(QStringLiteral("action")).toString();
}

QString PracticePageModel::bodyState() const {
  const PracticeSessionState* s = sessionState();
  if (!s) return QStringLiteral("opening");
  if (s->isLoading) return QStringLiteral("loading");
  // Only a set that could not be shown fills the body with its failure.
  if (s->questions.isEmpty() && s->error) return QStringLiteral("error");
  if (s->questions.isEmpty()) return QStringLiteral("empty");
  return QStringLiteral("ready");
}

bool PracticePageModel::loading() const { return bodyState() == QLatin1String("loading"); }

QString PracticePageModel::errorText() const {
  const PracticeSessionState* s = sessionState();
  if (!s || bodyState() != QLatin1String("error")) return {};
  return sessionErrorMessage(*s->error);
}

bool PracticePageModel::resumeFailed() const {
  const PracticeSessionState* s = sessionState();
  return s && s->resumeFailed && bodyState() == QLatin1String("error");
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
  if (!s || s->pendingAnswers.keptOffline) return {};
  return QStringLiteral("本地暂存不可用：未上传的作答在关闭应用后会丢失");
}

int PracticePageModel::currentIndex() const { return sessionField(&PracticeSessionState::currentIndex, 0); }
int PracticePageModel::totalQuestions() const { return sessionField(&PracticeSessionState::totalQuestions, 0); }
double PracticePageModel::progress() const { return sessionField(&PracticeSessionState::progress, 0.0); }
int PracticePageModel::rightCount() const { return sessionField(&PracticeSessionState::rightCount, 0); }
QDateTime PracticePageModel::startTime() const {
  const PracticeSessionState* s = sessionState();
  return s ? s->startTime : QDateTime::currentDateTime();
}
bool PracticePageModel::showAnswerCard() const { return sessionField(&PracticeSessionState::showAnswerCard, false); }
bool PracticePageModel::showDraftPaper() const { return sessionField(&PracticeSessionState::showDraftPaper, false); }
bool PracticePageModel::isReciteMode() const { return sessionField(&PracticeSessionState::isReciteMode, false); }
double PracticePageModel::fontMultiple() const { return sessionField(&PracticeSessionState::fontMultiple, 1.0); }

bool PracticePageModel::swipeEnabled() const {
  if (!routeReady_ || !hasContainer()) return true;
  return container()->read(practiceSwipePagingSettingProvider)->state();
}

QString PracticePageModel::positionText() const {
  return QStringLiteral("%1/%2").arg(currentIndex() + 1).arg(totalQuestions());
}

bool PracticePageModel::logoutBannerShown() const {
  if (!routeReady_ || !hasContainer()) return false;
  return container()->read(authStateProvider)->state().status == AuthStatus::willLogout;
}

QString PracticePageModel::logoutReason() const {
  if (!logoutBannerShown()) return QStringLiteral("unknown");
  return container()->read(authStateProvider)->state().reason.value_or(QStringLiteral("unknown"));
}

bool PracticePageModel::canGoPrevious() const {
  const PracticeSessionState* s = sessionState();
  return s && !s->questions.isEmpty() && s->currentIndex >= 1;
}

bool PracticePageModel::canGoNext() const {
  const PracticeSessionState* s = sessionState();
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
    footer_ = {};
    return;
  }
  const SessionQuestion* q = s->current();
  footer_ = dailyPracticeFooter(*s, q && canSubmitEssayQuestion(*q, essayAnswersByQuestion_));
}

double PracticePageModel::snapFontMultiple(double value) {
  const double stepped = std::round(value * 10.0) / 10.0;
  return std::clamp(stepped, kMinFontMultiple, kMaxFontMultiple);
}

QString PracticePageModel::fontPercentOf(double value) {
  // Truncated; the small margin keeps 1.1 × 100 from reading as 109.
  return QString::number(static_cast<int>(std::floor(value * 100.0 + 1e-6))) + QLatin1Char('%');
}

// --- paging ----------------------------------------------------------------------------

void PracticePageModel::goToQuestion(int target, bool animate) {
  const PracticeSessionState* s = sessionState();
  if (!s || target < 0 || target >= s->questions.size()) return;
  if (pageController_.attached()) {
    const int page = pageController_.page() >= 0 ? pageController_.page() : s->currentIndex;
    movePageControllerTo(target, animate && std::abs(page - target) == 1);
    return;
  }
  if (target != s->currentIndex) notifier()->jumpToQuestion(target);
}

void PracticePageModel::movePageControllerTo(int target, bool animate) {
  if (!pageController_.attached()) return;
  if (pageController_.page() == target) return;
  pendingTargetPage_ = target;
  QPointer<PracticePageModel> self(this);
  if (animate) {
    // The move ends when the pager stops scrolling (done or interrupted).
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&pageController_, &PracticePageController::scrollingChanged, this, [self, target, connection] {
      if (!self || self->pageController_.scrolling()) return;
      QObject::disconnect(*connection);
      if (self->pendingTargetPage_ == target) self->pendingTargetPage_.reset();
    });
    pageController_.animateToPage(target);
  } else {
    pageController_.jumpToPage(target);
    frames_([self, target] {
      if (self && self->pendingTargetPage_ == target) self->pendingTargetPage_.reset();
    });
  }
}

void PracticePageModel::syncPageController(int index) {
  QPointer<PracticePageModel> self(this);
  frames_([self, index] {
    if (!self || !self->pageController_.attached()) return;
    const int page = self->pageController_.page();
    if (page == index) return;
    // A move the user asked for since (a press of next before this frame came)
    // is newer than the index: the session follows once that move settles.
    if (self->pendingTargetPage_) return;
    self->movePageControllerTo(index, page >= 0 && std::abs(page - index) == 1);
  });
}

void PracticePageModel::pageSettled(int index) {
  const PracticeSessionState* s = sessionState();
  if (!s || index == s->currentIndex || index < 0 || index >= s->questions.size()) return;
  notifier()->jumpToQuestion(index);
}

void PracticePageModel::previous() { goToQuestion(currentIndex() - 1); }
void PracticePageModel::next() { goToQuestion(currentIndex() + 1); }

// --- bar actions -------------------------------------------------------------------------

void PracticePageModel::toggleFavorite() { launch(toggleFavoriteTask(), QStringLiteral("收藏切换")); }

QCoro::Task<> PracticePageModel::toggleFavoriteTask() {
  auto alive = guardOf(this);
  auto n = notifier();
  if (!n) co_return;
  auto toggling = n->toggleFavorite();
  const QString failure = co_await toggling;
  if (!alive) co_return;
  if (!failure.isEmpty()) emit message(friendlyErrorMessage(failure));
}

void PracticePageModel::toggleAnswerCard() { launch(toggleAnswerCardTask(), QStringLiteral("答题卡")); }

QCoro::Task<> PracticePageModel::toggleAnswerCardTask() {
  auto alive = guardOf(this);
  // Over the draft paper the card opens under it: the drawing is stored first.
  if (showDraftPaper()) {
    auto saving = saveCurrentDraft();
    co_await saving;
    if (!alive) co_return;
  }
  if (auto n = notifier()) n->toggleAnswerCard();
}

// --- draft paper ---------------------------------------------------------------------------

DraftPaper::Saver PracticePageModel::draftSaver() const {
  std::shared_ptr<PracticeSession> session = notifier();
  return [session](QString json, int questionIndex) {
    return saveDraftKeepingSession(session, std::move(json), questionIndex);
  };
}

QCoro::Task<bool> PracticePageModel::saveCurrentDraft() {
  auto saving = draftPaper_.save(draftSaver());
  const bool saved = co_await saving;
  co_return saved;
}

void PracticePageModel::toggleDraftPaper() { launch(toggleDraftPaperTask(), QStringLiteral("草稿纸")); }

QCoro::Task<> PracticePageModel::toggleDraftPaperTask() {
  if (showDraftPaper()) {
    auto closing = closeDraftPaperTask();
    co_await closing;
    co_return;
  }
  if (auto n = notifier()) n->toggleDraftPaper();
}

void PracticePageModel::closeDraftPaper() { launch(closeDraftPaperTask(), QStringLiteral("关闭草稿纸")); }

QCoro::Task<> PracticePageModel::closeDraftPaperTask() {
  auto alive = guardOf(this);
  if (!showDraftPaper()) co_return;
  draftPaper_.board()->finishStroke();
  // A failed save keeps the drawing on the board (and says so); the sheet closes all the same.
  auto saving = saveCurrentDraft();
  co_await saving;
  if (!alive) co_return;
  // A second press while the first was saving has closed it already.
  if (!showDraftPaper()) co_return;
  if (auto n = notifier()) n->toggleDraftPaper();
}

void PracticePageModel::toggleReciteMode() {
  if (auto n = notifier()) n->toggleReciteMode();
}

void PracticePageModel::chooseFromAnswerCard(int index) {
  if (auto n = notifier()) n->toggleAnswerCard();
  goToQuestion(index, false);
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

QCoro::Task<> PracticePageModel::answer(int questionIndex, QString keys) {
  auto n = notifier();
  if (!n || questionIndex != n->state().currentIndex) co_return;
  auto submitting = handleSubmission(n->submitAnswer(keys), kSubmitFallback);
  co_await submitting;
}

void PracticePageModel::setEssayAnswers(int questionIndex, const QList<SubQuestionAnswer>& answers) {
  const PracticeSessionState* s = sessionState();
  if (!s || questionIndex < 0 || questionIndex >= s->questions.size()) return;
  const SessionQuestion& question = s->questions[questionIndex];
  if (!isEssayType(question.question.type)) return;
  const QList<SubQuestionAnswer> normalized =
      normalizeSubQuestionAnswers(questionSubQuestions(question.question), answers);
  const bool marksToSession =
      question.isAnswered && !isDailyPracticeMode(*s) && questionIndex == s->currentIndex;
  essayAnswersByQuestion_.insert(questionIndex, normalized);
  // Only the footer reads the working answers: typing redraws nothing else.
  const DailyPracticeFooter before = footer_;
  refreshFooter();
  emit essayAnswersChanged(questionIndex);
  if (footer_ != before) emit changed();
  if (marksToSession) launch(notifier()->updateEssayAnswerMarks(normalized), QStringLiteral("自评标记"));
}

QList<SubQuestionAnswer> PracticePageModel::essayAnswersFor(const SessionQuestion& question) {
  auto entry = essayAnswersByQuestion_.constFind(question.questionIndex);
  if (entry != essayAnswersByQuestion_.constEnd()) return *entry;
  // Kept once made, so what is typed survives paging and rebuilding.
  const QList<SubQuestionAnswer> start =
      normalizeSubQuestionAnswers(questionSubQuestions(question.question), storedSubAnswers(question.content));
  essayAnswersByQuestion_.insert(question.questionIndex, start);
  const DailyPracticeFooter before = footer_;
  refreshFooter();
  if (footer_ != before) emit changed();
  return start;
}

// --- back and exit ------------------------------------------------------------------------

void PracticePageModel::back() { launch(handleBackNavigation(), QStringLiteral("返回")); }

bool PracticePageModel::closeOverlay() {
  // The draft paper lies over the answer card.
  if (showDraftPaper()) {
    closeDraftPaper();
    return true;
  }
  if (!showAnswerCard()) return false;
  if (auto n = notifier()) n->toggleAnswerCard();
  return true;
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

QCoro::Task<> PracticePageModel::handleBackNavigation() {
  if (backInProgress_) co_return;
  backInProgress_ = true;
  auto alive = guardOf(this);
  auto asking = maybeHandleDailyPracticeExit();
  const bool consumed = co_await asking;
  if (!alive) co_return;
  if (consumed) {
    backInProgress_ = false;
    co_return;
  }
  // The drawings go with the screen's exit; one that cannot be stored holds
  // the screen once, with a message, so that leaving without it is a choice.
  draftPaper_.board()->finishStroke();
  auto savingDrafts = draftPaper_.saveAll(draftSaver());
  const bool draftsSaved = co_await savingDrafts;
  if (!alive) co_return;
  if (!draftsSaved && !leaveWithoutDraft_) {
    leaveWithoutDraft_ = true;
    backInProgress_ = false;
    emit message(kDraftNotSavedOnLeave);
    co_return;
  }
  LogUtils::log(QStringLiteral("🔙 PellbrookPage 返回"));
  LogUtils::log(QStringLiteral("   action: ") + action());
  prepareQuestionExit();
  leave();
}

void PracticePageModel::prepareQuestionExit() {
  if (exitPrepared_) return;
  exitPrepared_ = true;
  if (!hasContainer()) return;
  auto auth = container()->read(authStateProvider);
  if (auth->state().status == AuthStatus::willLogout) {
    auto user = container()->read(currentUserProvider);
    std::weak_ptr<AuthStateNotifier> weakAuth = auth;
    launch(finishExpiredSessionCleanup(user->invalidateSession(),
                                       [weakAuth] {
                                         if (auto a = weakAuth.lock()) a->reset();
                                       }),
           QStringLiteral("清理失效登录状态"));
  }
  // What was answered here changes the home figures.
  invalidateHomeStats(*container());
  // Drawings and comments made here belong in the draft-paper and notes pages.
  invalidateNotes(*container());
  invalidateMyComments(*container());
  // Questions answered right may have left the wrong-answer book meanwhile.
  if (action() == QLatin1String("practice_session")) {
    LogUtils::log(QStringLiteral("   📚 从错题本练题返回，刷新错题本数据"));
    invalidateWrongAnswers(*container());
  }
}

void PracticePageModel::leave() {
  if (!router()) return;
  router()->releasePop(this);
  if (router()->canPop()) {
    LogUtils::log(QStringLiteral("   ✅ 执行 pop()"));
    router()->pop();
  } else {
    LogUtils::log(QStringLiteral("   ❌ canPop: false，返回到 /home"));
    router()->go(QStringLiteral("/home"));
  }
}

void PracticePageModel::logQuestionRawData(const SessionQuestion& question) {
  if (lastLoggedQuestionId_ == question.question.id) return;
  lastLoggedQuestionId_ = question.question.id;
  const QString json = toQString(question.toJson()["question"].dump());
  LogUtils::log(QStringLiteral("========== 原始题目数据开始 =========="));
  LogUtils::log(QStringLiteral("QuestionId: ") + question.question.id);
  for (qsizetype i = 0; i < json.size(); i += 800) LogUtils::log(json.mid(i, 800));
  LogUtils::log(QStringLiteral("========== 原始题目数据结束 =========="));
}

}  // namespace pellbrook
