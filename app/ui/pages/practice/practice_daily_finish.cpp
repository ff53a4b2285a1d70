/*
 * Works out what a daily set's footer offers and how a back request is met, from the session state
 * and a flag saying whether the current essay can be submitted. Both decisions rest on the same
 * small predicates and change nothing, so asking again with the same input gives the same answer.
 * Acting on the result is left to the caller.
 */
#include "ui/pages/practice/practice_daily_finish.h"

namespace pellbrook {

bool isDailyPracticeMode(const PracticeSessionState& state) { return state.action == QLatin1String("daily"); }

bool isLastQuestion(const PracticeSessionState& state) {
  // The index counts from zero: of five questions, index 4 is the last. Without the empty check,
  // an index of -1 in an empty set would pass.
  return !state.questions.isEmpty() && state.currentIndex + 1 == state.questions.size();
}

bool areAllQuestionsAnswered(const PracticeSessionState& state) {
  if (state.questions.isEmpty()) return false;
  for (const auto& q : state.questions) {
    if (!q.isAnswered) return false;
  }
  return true;
}

bool shouldShowDailyPracticeFooter(const PracticeSessionState& state) {
  return isDailyPracticeMode(state) && (isLastQuestion(state) || areAllQuestionsAnswered(state));
}

DailyPracticeFooter dailyPracticeFooter(const PracticeSessionState& state, bool canSubmitCurrentEssay) {
  const SessionQuestion* current = state.current();
  if (!current || !shouldShowDailyPracticeFooter(state)) return {};
  // Comes before the last-question check, so a finished set offers its settlement from whichever
  // question is on screen.
  if (areAllQuestionsAnswered(state)) {
    return {true, QStringLiteral("全部题目已完成，点击下方按钮生成今日打卡结果"), QStringLiteral("完成每日打卡"),
            DailyFooterAction::finalize};
  }
  // Everything below speaks of the last question only.
  if (!isLastQuestion(state)) return {};
  const bool openEssay = isEssayType(current->question.type()) && !current->isAnswered;
  if (openEssay && state.isReciteMode) {
    return {true, QStringLiteral("当前处于背题模式，请先退出背题模式再提交最后一题"), QStringLiteral("退出背题模式"),
            DailyFooterAction::exitReciteMode};
  }
  if (openEssay) {
    return {true, QStringLiteral("最后一题已到，填写完成后点击下方按钮提交并完成"), QStringLiteral("提交并完成"),
            DailyFooterAction::submitEssay, canSubmitCurrentEssay};
  }
  // An answered last question here means an earlier one is still open, since the fully answered
  // case has returned above.
  if (current->isAnswered) {
    return {true, QStringLiteral("还有未完成的题目，请打开答题卡继续作答"), QStringLiteral("打开答题卡"),
            DailyFooterAction::openAnswerCard};
  }
  return {true, QStringLiteral("这是最后一题，作答后将自动完成每日打卡"), QString(), DailyFooterAction::none};
}

DailyExitDecision dailyPracticeExitDecision(const PracticeSessionState& state, bool canSubmitCurrentEssay) {
  if (!isDailyPracticeMode(state) || state.questions.isEmpty()) return DailyExitDecision::leave;
  if (areAllQuestionsAnswered(state)) return DailyExitDecision::finalize;
  const SessionQuestion* current = state.current();
  // A last essay that cannot be submitted yet falls through to leave, so it does not hold the
  // user.
  if (current && isLastQuestion(state) && isEssayType(current->question.type()) && !current->isAnswered &&
      canSubmitCurrentEssay) {
    return DailyExitDecision::submitFilledEssayFirst;
  }
  return DailyExitDecision::leave;
}

}  // namespace pellbrook
