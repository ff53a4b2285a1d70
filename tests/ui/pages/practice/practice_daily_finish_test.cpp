/*
 * Checks the decisions at the end of a daily practice set: which footer shows, with which hint and
 * button, and what leaving the screen should do. Both tests are tables whose rows pair a session
 * built by stateOf with a canSubmit flag and the expected results. The flag is passed in
 * separately, so a row can call an essay filled in without holding any answer text. Nothing is
 * shared between rows, so their order does not matter.
 */
#include "ui/pages/practice/practice_daily_finish.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// 'c' choice, 'e' essay with two sub-questions; upper case: answered.
PracticeSessionState stateOf(const char* shape, int current, const char* action = "daily", bool recite = false) {
  PracticeSessionState s;
  s.action = QString::fromLatin1(action);
  s.currentIndex = current;
  s.isReciteMode = recite;
  // The loop ends at the string's closing zero, so "" gives a session without questions. "Ce"
  // gives q0, an answered choice, and q1, an open essay.
  for (int i = 0; shape[i]; ++i) {
    SessionQuestion q;
    const char kind = shape[i];
    q.question.setId(QStringLiteral("q%1").arg(i));
    q.question.setType((kind == 'e' || kind == 'E') ? 2 : 0);
    if (q.question.type() == 2) {
      q.question.setContent(QStringLiteral(R"([{"key":"问题1","content":"一"},{"key":"问题2","content":"二"}])"));
    }
    q.isAnswered = kind == 'C' || kind == 'E';
    q.questionIndex = i;
    s.questions << q;
  }
  // Taken from the list after the loop, so the total agrees with the questions held.
  s.totalQuestions = int(s.questions.size());
  return s;
}

TEST(PracticeDailyFinish, FooterFollowsTheFirstMatchingRow) {
  struct Case {
    const char* name;
    PracticeSessionState state;
    bool canSubmit;
    DailyPracticeFooter expected;
  };
  const QString allDone = QStringLiteral("全部题目已完成，点击下方按钮生成今日打卡结果");
  const QString reciteHint = QStringLiteral("当前处于背题模式，请先退出背题模式再提交最后一题");
  const QString essayHint = QStringLiteral("最后一题已到，填写完成后点击下方按钮提交并完成");
  const QString cardHint = QStringLiteral("还有未完成的题目，请打开答题卡继续作答");
  const QString lastChoice = QStringLiteral("这是最后一题，作答后将自动完成每日打卡");
  // Where a session fits several rows, these cases fix which wins. "CE" in recite mode still
  // expects finalize, while "Ce" in recite mode expects exitReciteMode although canSubmit is true.
  const std::vector<Case> cases = {
      {"all answered, on the first question", stateOf("CCE", 0), false,
       {true, allDone, QStringLiteral("完成每日打卡"), DailyFooterAction::finalize}},
      {"all answered wins over recite mode", stateOf("CE", 1, "daily", true), false,
       {true, allDone, QStringLiteral("完成每日打卡"), DailyFooterAction::finalize}},
      {"open essay in recite mode", stateOf("Ce", 1, "daily", true), true,
       {true, reciteHint, QStringLiteral("退出背题模式"), DailyFooterAction::exitReciteMode}},
      {"open essay, not filled in", stateOf("Ce", 1), false,
       {true, essayHint, QStringLiteral("提交并完成"), DailyFooterAction::submitEssay, false}},
      {"open essay, filled in", stateOf("Ce", 1), true,
       {true, essayHint, QStringLiteral("提交并完成"), DailyFooterAction::submitEssay, true}},
      {"last answered, another open", stateOf("cC", 1), false,
       {true, cardHint, QStringLiteral("打开答题卡"), DailyFooterAction::openAnswerCard}},
      {"last choice open", stateOf("Cc", 1), false, {true, lastChoice, QString(), DailyFooterAction::none}},
      {"not the last question", stateOf("cce", 1), true, {}},
      {"not a daily set", stateOf("CC", 1, "chapter"), false, {}},
      {"no questions", stateOf("", 0), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DailyPracticeFooter f = dailyPracticeFooter(c.state, c.canSubmit);
    // Compared field by field, so a failure names the field that differs. A row that leaves out
    // buttonEnabled expects the struct's own default, and {} expects the default for every field.
    EXPECT_EQ(f.shown, c.expected.shown);
    EXPECT_EQ(f.hint, c.expected.hint);
    EXPECT_EQ(f.buttonText, c.expected.buttonText);
    EXPECT_EQ(f.action, c.expected.action);
    EXPECT_EQ(f.buttonEnabled, c.expected.buttonEnabled);
  }
}

TEST(PracticeDailyFinish, PredicatesAndBackDecision) {
  struct Case {
    const char* name;
    PracticeSessionState state;
    bool canSubmit;
    bool last, allAnswered, footer;
    DailyExitDecision exit;
  };
  // canSubmit alone separates the two "ce" rows: true expects submitFilledEssayFirst, false
  // expects leave. With "ec" at index 0 it is true again, but the essay is not last, so leaving is
  // expected. The empty set must not count as all answered, or leaving it would look like
  // finishing it.
  const std::vector<Case> cases = {
      {"empty daily set", stateOf("", 0), false, false, false, false, DailyExitDecision::leave},
      {"fully answered", stateOf("CE", 0), false, false, true, true, DailyExitDecision::finalize},
      {"filled last essay", stateOf("ce", 1), true, true, false, true, DailyExitDecision::submitFilledEssayFirst},
      {"blank part in last essay", stateOf("ce", 1), false, true, false, true, DailyExitDecision::leave},
      {"filled essay not last", stateOf("ec", 0), true, false, false, false, DailyExitDecision::leave},
      {"answered outside daily", stateOf("CC", 1, "chapter"), false, true, true, false, DailyExitDecision::leave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isLastQuestion(c.state), c.last);
    EXPECT_EQ(areAllQuestionsAnswered(c.state), c.allAnswered);
    EXPECT_EQ(shouldShowDailyPracticeFooter(c.state), c.footer);
    EXPECT_EQ(dailyPracticeExitDecision(c.state, c.canSubmit), c.exit);
  }
}

}  // namespace
}  // namespace pellbrook
