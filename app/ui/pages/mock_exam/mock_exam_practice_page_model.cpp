/*
 * Lets the user answer a mock exam, watch the time spent and hand the exam in. start() ties the
 * page to the session for examId_; the session holds the questions, answers and time, while the
 * page holds the position, the clock and its own hand-in flag. Choices and ticks go into the
 * session, and its listener runs update(), which rebuilds the rows and the page status. submit()
 * hands the exam in and opens its result on top of this page. The session is null until start()
 * has run, so the methods allow for that.
 */
#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/session/auth_state_provider.h"
#include "data/session/forced_logout_cleanup.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/mock_exam/mock_exam_texts.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {

MockExamPracticePageModel::MockExamPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QString examId, QObject* parent)
    : PageModel(std::move(container), router, parent), examId_(std::move(examId)) {
  componentComplete();
}

MockExamPracticePageModel::~MockExamPracticePageModel() {
  // However the page goes (back, a shortcut, the window closing), the kept
  // copy gets the time spent.
  if (session_) session_->keepProgress();
}

// Set the id before start() runs, because that is where it is read to choose the session.
void MockExamPracticePageModel::setExamId(const QString& id) {
  if (id == examId_) return;
  examId_ = id;
  emit examIdChanged();
}

void MockExamPracticePageModel::pageReady() {
  scheduleAfterRouteTransition(this, [this] { return start(); });
}

QCoro::Task<> MockExamPracticePageModel::start() {
  if (!hasContainer()) co_return;
  // tick() adds one second per timeout, so this interval and the amount added there must agree.
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &MockExamPracticePageModel::tick);
  clock_.start();
  ready_ = true;
  // The session is watched only now, so the paper is assembled after the transition.
  listenToUserData(mockExamSessionProvider(examId_), [this](const auto& session) {
    session_ = session;
    update();
  });
  // The banner's getters read the login state afresh, so a signal is enough here.
  listen(authStateProvider, [this](const auto&) { emit changed(); });
  // The session is also read directly, so the first update() has it without depending on the
  // listener having been called.
  session_ = container()->read(mockExamSessionProvider(examId_));
  update();
  emit elapsedChanged();
  co_return;
}

// Null until there is a session. The pointer leads into the session's state, so callers fetch it
// for each use and do not store it.
const MockExamSessionState* MockExamPracticePageModel::sessionState() const {
  return session_ ? &session_->state() : nullptr;
}

void MockExamPracticePageModel::update() {
  QVariantList rows;
  // While the session is missing or loading, the rows stay empty; the same test below sets the
  // status to Loading.
  if (const auto* s = sessionState(); s && !s->isLoading) {
    for (int i = 0; i < s->questions.size(); ++i) {
      const SessionQuestion& vm = s->questions[i];
      const std::optional<QString> answer = s->answerOf(vm.question.id());
      const bool severalKeys = hasSeveralRightKeys(vm.question.rightanswer().value_or(QString()));
      QVariantList options;
      for (const Answer& option : s->shownOptions(i)) {
        // An answer with several keys is one string: "AC" marks A and C but not B. With a single
        // right key the whole answer must equal the option's key.
        const bool chosen = answer && (severalKeys ? answer->contains(option.key) : *answer == option.key);
        options.append(QVariantMap{{QStringLiteral("key"), option.key},
                                   {QStringLiteral("content"), option.content},
                                   {QStringLiteral("spokenName"), mockExamOptionSpokenName(option.key, option.content)},
                                   {QStringLiteral("chosen"), chosen}});
      }
      rows.append(QVariantMap{{QStringLiteral("id"), vm.question.id()},
                              {QStringLiteral("number"), vm.questionIndex + 1},
                              {QStringLiteral("typeLabel"), mockExamTypeLabel(vm.question.type())},
                              {QStringLiteral("title"), decodeQuestionContent(vm.question.title())},
                              {QStringLiteral("answered"), answer.has_value()},
                              {QStringLiteral("severalKeys"), severalKeys},
                              {QStringLiteral("options"), options},
                              {QStringLiteral("optionsError"), optionsErrorText(vm)}});
    }
  }
  rows_.setRows(rows);
  // This must follow setRows(), as it tests the new count: position 12 in a list now 10 long goes
  // back to 0. For an empty list at position 0 nothing changes and no signal is sent.
  if (currentIndex_ >= rows_.count()) setCurrentIndex(0);
  const auto* s = sessionState();
  setPageStatus(!s || s->isLoading ? PageStatus::Loading : PageStatus::Ready);
  emit changed();
}

// handingIn_ covers the whole wait in submit(), whatever the session's own flag says at that
// moment.
bool MockExamPracticePageModel::submitting() const {
  const auto* s = sessionState();
  return handingIn_ || (s && s->isSubmitting);
}

// The range is not checked here; showQuestion() and questionShown() check it before they call.
void MockExamPracticePageModel::setCurrentIndex(int index) {
  if (index == currentIndex_) return;
  currentIndex_ = index;
  emit currentIndexChanged();
}

QString MockExamPracticePageModel::countsText() const {
  const auto* s = sessionState();
  return QStringLiteral("已答: %1  未答: %2").arg(s ? s->answeredCount() : 0).arg(s ? s->unansweredCount() : 0);
}

QString MockExamPracticePageModel::progressText() const {
  const auto* s = sessionState();
  return QStringLiteral("%1%").arg(wholePercent(s ? s->progress() : 0.0));
}

qint64 MockExamPracticePageModel::elapsedSeconds() const { return session_ ? session_->timeSpentSeconds() : 0; }

QString MockExamPracticePageModel::elapsedText() const { return elapsedClockText(elapsedSeconds()); }

QString MockExamPracticePageModel::keepFailureText() const {
  const auto* s = sessionState();
  if (!s || s->keepFailure.isEmpty()) return {};
  return QStringLiteral("作答未能保存到本机：") + s->keepFailure;
}

bool MockExamPracticePageModel::logoutBannerShown() const {
  if (!ready_ || !hasContainer()) return false;
  return container()->read(authStateProvider)->state().status == AuthStatus::willLogout;
}

QString MockExamPracticePageModel::logoutReason() const {
  // "unknown" stands both for no banner and for a logout announced without a reason.
  if (!logoutBannerShown()) return QStringLiteral("unknown");
  return container()->read(authStateProvider)->state().reason.value_or(QStringLiteral("unknown"));
}

QStringList MockExamPracticePageModel::confirmLines() const {
  const auto* s = sessionState();
  return {QStringLiteral("已答题: %1").arg(s ? s->answeredCount() : 0),
          QStringLiteral("未答题: %1").arg(s ? s->unansweredCount() : 0),
          QStringLiteral("用时: ") + elapsedText()};
}

bool MockExamPracticePageModel::hasAnswersNotHandedIn() const {
  const auto* s = sessionState();
  // A failed save counts too: those answers exist only in the session, so back() must ask before
  // they are lost.
  return s && (s->kept || !s->keepFailure.isEmpty());
}

QString MockExamPracticePageModel::leaveText() const {
  const auto* s = sessionState();
  // The failure is tested first, since the text below promises that the answers are saved.
  if (s && !s->keepFailure.isEmpty()) return QStringLiteral("作答未能保存到本机，离开后本次作答将丢失。");
  return QStringLiteral("已答 %1 题，作答已保存在本机。可稍后在“考试记录”中点“继续”接着答题。")
      .arg(s ? s->answeredCount() : 0);
}

void MockExamPracticePageModel::selectAnswer(const QString& questionId, const QString& key) {
  // No answer may change while the exam is being handed in.
  if (!session_ || submitting()) return;
  session_->selectAnswer(questionId, key);
  // The session decides which question is current after a choice, and the page follows it. The
  // strip is asked to scroll even if the position stays the same.
  setCurrentIndex(session_->state().currentQuestionIndex);
  emit stripScrollRequested(currentIndex_);
}

// Moves the question list to a chosen question. The current question is not refused, so choosing
// it again scrolls back to it.
void MockExamPracticePageModel::showQuestion(int index) {
  if (index < 0 || index >= rows_.count()) return;
  setCurrentIndex(index);
  emit questionScrollRequested(index);
}

// The other direction: the question list has moved and the strip follows. Ignoring the current
// index ends the echo: after showQuestion(5), a report that 5 is shown does nothing.
void MockExamPracticePageModel::questionShown(int index) {
  if (index < 0 || index >= rows_.count() || index == currentIndex_) return;
  setCurrentIndex(index);
  emit stripScrollRequested(index);
}

double MockExamPracticePageModel::stripScrollTarget(int index, double windowWidth, double maxScroll) const {
  // The namespace is needed: the bare name would find this method and call it without end.
  return pellbrook::stripScrollTarget(index, windowWidth, maxScroll);
}

void MockExamPracticePageModel::askSubmit() {
  if (!session_ || pageStatus() == PageStatus::Loading || submitting()) return;
  emit submitConfirmationRequested();
}

void MockExamPracticePageModel::confirmSubmit() {
  // Tested again, because a hand-in may have started while the question was open.
  if (!session_ || submitting()) return;
  launch(submit(), QStringLiteral("提交模拟考试"));
}

void MockExamPracticePageModel::tick() {
  if (!session_) return;
  session_->addTimeSpent(1);
  // The time is counted every second but kept less often. If the limit were 10, nine ticks would
  // only count and the tenth would save and start again from zero.
  if (++sinceKept_ >= kKeepTimeEverySeconds) {
    sinceKept_ = 0;
    session_->keepProgress();
  }
  emit elapsedChanged();
}

void MockExamPracticePageModel::back() {
  // Leaving is refused during a hand-in, as submit() still has to report a failure or open the
  // result from this page.
  if (!router() || submitting()) return;
  if (hasAnswersNotHandedIn()) {
    emit leaveConfirmationRequested();
    return;
  }
  leave();
}

// Callers must have checked that there is a router. A page with nothing beneath it goes to the
// entry page instead.
void MockExamPracticePageModel::leave() {
  if (router()->canPop()) router()->pop();
  else router()->go(QStringLiteral("/question_bank/mock_exam"));
}

void MockExamPracticePageModel::confirmLeave() {
  if (!router() || submitting()) return;
  // Kept now rather than left to the destructor, which may run only after the entry page has begun
  // to read its list again.
  if (session_) session_->keepProgress();
  leave();
}

QCoro::Task<> MockExamPracticePageModel::submit() {
  auto alive = guardOf(this);
  auto c = container();
  // The coroutine holds its own copy, because session_ can be replaced by the listener or vanish
  // with the page during the wait.
  auto session = session_;
  // Set before the first wait, so a second confirmation is turned away by submitting().
  handingIn_ = true;
  emit changed();
  QString examId;
  std::optional<QString> failure;
  try {
    auto handing = session->submitExam();
    examId = co_await handing;
  } catch (...) {
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  // Cleared before the outcome is handled, so after a failure the page accepts answers and another
  // hand-in.
  handingIn_ = false;
  emit changed();
  if (failure) {
    showFailure(QStringLiteral("提交失败: ") + *failure);
    co_return;
  }
  // The entry page lists the exam once it is back there, however the user returns.
  invalidateExamHistoryOfCurrentSubject(*c);
  // A logout the server announced waited for the exam to end.
  finishPendingForcedLogout(*c);
  // Reached only after a successful hand-in, when the counts read earlier may no longer hold.
  invalidateHomeAnswerCounts(*c);
  if (!router()) co_return;
  auto opened = router()->pushForResult(QStringLiteral("/question_bank/mock_exam/result/") + examId);
  // This waits until the result page closes, with the present page still beneath it. The guard is
  // tested again afterwards because the page may have been removed meanwhile. A true result closes
  // this page as well and passes true on; false or no value leaves it open.
  const QVariant closedWith = co_await opened;
  if (!alive) co_return;
  // The result page left by its back action: this page goes too.
  if (closedWith.toBool() && router()) router()->pop(true);
}

}  // namespace pellbrook
