/*
 * Carries out the daily footer's action, submits essays and settles a finished set. A submission
 * runs through handleSubmission, which opens the result page when a completion comes back and
 * otherwise may ask the user to settle by hand; that request goes through finalizeDailyPractice,
 * as does back on a fully answered set. dailyActionBusy_ keeps a settlement and a daily essay
 * submission from overlapping. The coroutines can outlast the screen, so members are touched after
 * an await only once the guard taken before it has been checked.
 */
#include "ui/pages/practice/practice_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "utils/friendly_error.h"

// The practice screen's daily check-in finish: the footer's button, the
// settlement, the result page, and what back meets in a daily set. The rules
// behind them are practice_daily_finish.h's.

namespace pellbrook {
namespace {

// For an essay that left every question answered although no completion came back and the session
// holds no error text.
const QString kEssayFallback = QStringLiteral("答案已提交，但结算失败，请点击“完成每日打卡”重试");
const QString kLeaveAfterFailure = QStringLiteral("作答已保存，再次返回可先离开，稍后再完成每日打卡");

}  // namespace

void PracticePageModel::dailyFooterPressed() {
  switch (footer_.action) {
    case DailyFooterAction::finalize:
      // The outcome matters only to the back path, so this wrapper drops it. The task is a
      // parameter and not a capture: it then lives in the coroutine's own frame and does not
      // depend on the temporary lambda.
      launch([](QCoro::Task<FinishOutcome> t) -> QCoro::Task<> { co_await std::move(t); }(finalizeDailyPractice()),
             QStringLiteral("完成每日打卡"));
      break;
    case DailyFooterAction::exitReciteMode:
      toggleReciteMode();
      break;
    case DailyFooterAction::submitEssay:
      launch(submitCurrentEssayAndCompleteIfNeeded(), QStringLiteral("提交并完成"));
      break;
    case DailyFooterAction::openAnswerCard:
      toggleAnswerCard();
      break;
    case DailyFooterAction::none:
      break;
  }
}

void PracticePageModel::setBusy(bool busy) {
  if (dailyActionBusy_ == busy) return;
  dailyActionBusy_ = busy;
  emit changed();
}

// The outcome tells the back path what happened: skipped when nothing was attempted or the screen
// went away during the settlement, failed when a question is open or a step threw, opened when the
// result page's task ended normally.
QCoro::Task<PracticePageModel::FinishOutcome> PracticePageModel::finalizeDailyPractice() {
  auto alive = guardOf(this);
  if (dailyActionBusy_) co_return FinishOutcome::skipped;
  auto n = notifier();
  if (!n) co_return FinishOutcome::skipped;
  if (!areAllQuestionsAnswered(n->state())) {
    showDailyPracticeMessage(QStringLiteral("还有未完成的题目，请先完成全部作答"));
    co_return FinishOutcome::failed;
  }
  setBusy(true);
  FinishOutcome outcome = FinishOutcome::opened;
  try {
    auto completing = n->completeDailyPractice();
    DailyPracticeCompletion completion = co_await completing;
    // The settlement may end after the screen has gone; opening the result would then use a
    // destroyed model.
    if (!alive) co_return FinishOutcome::skipped;
    auto opening = openDailyPracticeResult(completion);
    // Awaited inside the try, so a result page that fails to open counts as a failed settlement
    // too. The busy flag stays set until this task ends.
    co_await opening;
  } catch (const std::exception& e) {
    outcome = FinishOutcome::failed;
    if (alive) {
      lastFinishFailure_ = friendlyErrorMessage(e);
      showDailyPracticeMessage(lastFinishFailure_);
    }
  }
  if (!alive) co_return outcome;
  setBusy(false);
  co_return outcome;
}

QCoro::Task<> PracticePageModel::submitCurrentEssayAndCompleteIfNeeded() {
  auto alive = guardOf(this);
  auto n = notifier();
  if (dailyActionBusy_ || !n || n->state().questions.isEmpty()) co_return;
  const SessionQuestion* current = n->state().current();
  if (!current || !canSubmitEssayQuestion(*current, essayAnswersByQuestion_)) {
    showDailyPracticeMessage(QStringLiteral("请先完成当前题所有作答内容"));
    co_return;
  }
  // Taken before the submission starts, because `current` points to a question of the session's
  // state, which the submission may change.
  const QList<SubQuestionAnswer> answers = currentEssayAnswers(*current, essayAnswersByQuestion_);
  setBusy(true);
  auto submitting = handleSubmission(n->submitEssayAnswer(answers), kEssayFallback);
  co_await submitting;
  // handleSubmission turns exceptions derived from std::exception into messages, so such a failure
  // still gets here and frees the footer's button.
  if (alive) setBusy(false);
}

void PracticePageModel::submitEssay(int questionIndex) {
  launch(submitEssayAnswer(questionIndex), QStringLiteral("提交答案"));
}

QCoro::Task<> PracticePageModel::submitEssayAnswer(int questionIndex) {
  auto n = notifier();
  // The session's submit call takes no index and acts on its current question, so a request from
  // another page must be dropped here.
  if (!n || questionIndex != n->state().currentIndex) co_return;
  // In a daily set the submission may be the one that finishes it.
  if (isDailyPracticeMode(n->state())) {
    auto finishing = submitCurrentEssayAndCompleteIfNeeded();
    co_await finishing;
    co_return;
  }
  const SessionQuestion* current = n->state().current();
  if (!current || !isEssayType(current->question.type())) co_return;
  auto submitting = handleSubmission(n->submitEssayAnswer(currentEssayAnswers(*current, essayAnswersByQuestion_)),
                                     kEssayFallback);
  co_await submitting;
}

// Shared by choice answers and essays, which differ in the fallback text. The task is taken by
// value to keep it alive across the await, and a failure inside it surfaces at that await, within
// the try.
QCoro::Task<> PracticePageModel::handleSubmission(QCoro::Task<std::optional<DailyPracticeCompletion>> submitting,
                                                       QString fallback) {
  auto alive = guardOf(this);
  try {
    auto completion = co_await std::move(submitting);
    if (!alive) co_return;
    auto handling = handleDailyPracticeSubmitResult(completion, fallback);
    co_await handling;
  } catch (const std::exception& e) {
    if (alive) showDailyPracticeMessage(friendlyErrorMessage(e));
  }
}

QCoro::Task<> PracticePageModel::handleDailyPracticeSubmitResult(std::optional<DailyPracticeCompletion> completion,
                                                                      QString message) {
  if (completion) {
    auto opening = openDailyPracticeResult(*completion);
    co_await opening;
    co_return;
  }
  const PracticeSessionState* s = sessionState();
  // No completion is normal while the set goes on: with four of five questions answered nothing is
  // said. Once all are answered it means the settlement did not come through.
  if (!s || !isDailyPracticeMode(*s) || !areAllQuestionsAnswered(*s)) co_return;
  // The session's own error says more than the general fallback, so it is preferred when it has
  // any text.
  if (s->error && !s->error->trimmed().isEmpty()) {
    showDailyPracticeMessage(sessionErrorMessage(*s->error));
  } else {
    showDailyPracticeMessage(message);
  }
}

QVariantMap PracticePageModel::dailyPracticeResultExtra(const DailyPracticeCompletion& completion) const {
  QVariantMap extra{{QStringLiteral("result"), completion.toMap()}};
  // The optional arguments are left out of the map when the screen was opened without them, so the
  // result page sees a missing key and not an empty value.
  if (auto subjectId = textArg(arguments_, "subjectId")) extra.insert(QStringLiteral("subjectId"), *subjectId);
  if (auto dayKey = textArg(arguments_, "dayKey")) extra.insert(QStringLiteral("dayKey"), *dayKey);
  return extra;
}

QCoro::Task<> PracticePageModel::openDailyPracticeResult(DailyPracticeCompletion completion) {
  if (!router()) co_return;
  auto alive = guardOf(this);
  auto opening = router()->pushForResult(QStringLiteral("/daily_practice/result"), dailyPracticeResultExtra(completion));
  co_await opening;
  if (!alive) co_return;
}

void PracticePageModel::showDailyPracticeMessage(const QString& text) { showFailure(friendlyErrorMessage(text)); }

// True means the back request has been used up and the screen stays; false lets
// handleBackNavigation go on to store the drawings and leave.
QCoro::Task<bool> PracticePageModel::maybeHandleDailyPracticeExit() {
  const PracticeSessionState* s = sessionState();
  if (!s) co_return false;
  const SessionQuestion* current = s->current();
  const bool canSubmit = current && canSubmitEssayQuestion(*current, essayAnswersByQuestion_);
  switch (dailyPracticeExitDecision(*s, canSubmit)) {
    case DailyExitDecision::leave:
      co_return false;
    case DailyExitDecision::submitFilledEssayFirst:
      showDailyPracticeMessage(QStringLiteral("最后一题已填写，请点击“提交并完成”后再返回"));
      co_return true;
    case DailyExitDecision::finalize: {
      // Set by an earlier back whose settlement failed: this time the user leaves without another
      // attempt.
      if (leaveOnNextBack_) co_return false;
      auto alive = guardOf(this);
      auto finishing = finalizeDailyPractice();
      const FinishOutcome outcome = co_await finishing;
      // Only a failure arms the next back. A skipped attempt, such as back pressed while a
      // settlement is running, leaves the flag alone.
      if (alive && outcome == FinishOutcome::failed) {
        // A settlement that keeps failing must not hold the user here.
        leaveOnNextBack_ = true;
        showFailure(lastFinishFailure_ + QLatin1Char('\n') + kLeaveAfterFailure);
      }
      co_return true;
    }
  }
  co_return false;
}

}  // namespace pellbrook
