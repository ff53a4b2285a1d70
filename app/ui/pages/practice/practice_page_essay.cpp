#include "ui/pages/practice/practice_page_model.h"

#include "core/async/launch.h"
#include "ui/widgets/question/question_presentation.h"

// The working answers of the screen's case-analysis and essay questions: what
// is typed and marked, kept per question for as long as the screen.

namespace pellbrook {

void PracticePageModel::setEssayAnswers(int questionIndex, const QList<SubQuestionAnswer>& answers) {
  const PracticeSessionState* s = sessionState();
  if (!s || questionIndex < 0 || questionIndex >= s->questions.size()) return;
  const SessionQuestion& question = s->questions[questionIndex];
  if (!isEssayType(question.question.type())) return;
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

}  // namespace pellbrook
