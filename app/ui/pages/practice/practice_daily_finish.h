#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "data/models/sub_question.h"
#include "data/areas/practice/practice_session_state.h"
#include "ui/widgets/question/question_presentation.h"

namespace pellbrook {

// The practice screen's rules for finishing a daily check-in set, as pure
// functions of the session state so that they can be checked case by case.

bool isDailyPracticeMode(const PracticeSessionState& state);
// The set is not empty and the current question is its last one.
bool isLastQuestion(const PracticeSessionState& state);
// The set is not empty and every question has an answer.
bool areAllQuestionsAnswered(const PracticeSessionState& state);
bool shouldShowDailyPracticeFooter(const PracticeSessionState& state);

// Sub-question answers typed so far, by question index (see question_presentation.h
// for the essay rules: currentEssayAnswers, canSubmitEssayQuestion).
using EssayAnswersByQuestion = QHash<int, QList<SubQuestionAnswer>>;

enum class DailyFooterAction { none, finalize, exitReciteMode, submitEssay, openAnswerCard };

// What the daily footer shows; `shown` false: no footer.
struct DailyPracticeFooter {
  bool shown = false;
  QString hint;
  QString buttonText;  // empty: no button
  DailyFooterAction action = DailyFooterAction::none;
  bool buttonEnabled = true;
  bool operator==(const DailyPracticeFooter&) const = default;
};
DailyPracticeFooter dailyPracticeFooter(const PracticeSessionState& state, bool canSubmitCurrentEssay);

// What a back request on the practice screen meets in a daily set.
enum class DailyExitDecision {
  leave,                  // nothing to finish: the screen may be left
  finalize,               // fully answered: settle the set instead of leaving
  submitFilledEssayFirst  // the last essay is filled in but not submitted
};
DailyExitDecision dailyPracticeExitDecision(const PracticeSessionState& state, bool canSubmitCurrentEssay);

}  // namespace pellbrook
