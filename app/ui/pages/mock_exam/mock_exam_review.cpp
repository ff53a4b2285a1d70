/*
 * Builds the map the review dialogs draw for one answer, and the line shown when its question is
 * missing. reviewCard joins the question with the user's record: the options are marked key by
 * key, while the answer as a whole is judged separately and picks the tones of its box. A failure
 * in the options is caught and becomes a text in the card, so the rest of the card is still shown.
 */
#include "ui/pages/mock_exam/mock_exam_review.h"

#include <QVariantList>

#include "core/errors/app_error.h"
#include "data/areas/mock_exam/mock_exam_records.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {

QVariantMap reviewCard(const Question& question, const AnswerResultRecord& record, int number,
                       const ThemeData& theme) {
  QVariantList options;
  QString optionsError;
  try {
    for (const ReviewOptionRow& row : reviewOptionRows(question, record.myanswer)) {
      // Every right key is green, a multi-key question's too; a chosen key that is not right is red.
      const OptionLook look = optionLook(true, row.right, row.chosen, false, theme);
      // The mark follows right before chosen. With B right and A chosen, B gets "check_circle"
      // though it was not picked, A gets "cancel", and the others get no mark.
      options.append(QVariantMap{
          {QStringLiteral("key"), row.key},
          {QStringLiteral("content"), row.content},
          {QStringLiteral("right"), row.right},
          {QStringLiteral("chosen"), row.chosen},
          {QStringLiteral("mark"), row.right ? QStringLiteral("check_circle")
                                             : (row.chosen ? QStringLiteral("cancel") : QString())},
          {QStringLiteral("fill"), look.background},
          {QStringLiteral("edge"), look.border},
          {QStringLiteral("keyFill"), look.border},
          {QStringLiteral("keyText"), look.keyText},
      });
    }
  } catch (...) {
    // Rows built before the failure are discarded, so the dialog never has half a list beside the
    // error.
    options.clear();
    optionsError = QStringLiteral("选项加载失败: ") + friendlyErrorMessage(std::current_exception());
  }
  // An absent analysis and an empty one end up the same: analysisHtml is "" in the card.
  const QString parse = question.parse().value_or(QString());
  const QString rightKeys = question.rightanswer().value_or(QString());
  // The user's answer in the tones of what it was: right beside the right
  // answer it matches, wrong, or none given.
  const bool answered = !record.myanswer.isEmpty();
  // An empty answer is never right, even for a question without right keys, because the match is
  // only asked once something was answered.
  const bool right = answered && answerMatches(rightKeys, record.myanswer);
  // Unanswered is tested first, so it gets the neutral tones and not those of a wrong answer.
  const ResultColors& mine = !answered ? theme.resultNeutral : right ? theme.resultRight : theme.resultWrong;
  return QVariantMap{
      {QStringLiteral("questionId"), question.id()},
      {QStringLiteral("subjectId"), record.subjectid},
      {QStringLiteral("heading"), QStringLiteral("第%1题").arg(number)},
      {QStringLiteral("titleHtml"), decodeDisplayHtml(question.title())},
      {QStringLiteral("options"), options},
      {QStringLiteral("optionsError"), optionsError},
      {QStringLiteral("myAnswer"), answered ? record.myanswer : QStringLiteral("未作答")},
      {QStringLiteral("myAnswerRight"), right},
      {QStringLiteral("myAnswerIcon"), !answered ? QStringLiteral("help_outline")
                                       : right  ? QStringLiteral("check_circle")
                                                : QStringLiteral("cancel")},
      {QStringLiteral("rightAnswer"), rightKeys},
      {QStringLiteral("analysisHtml"), parse.isEmpty() ? QString() : analysisHtml(parse)},
      {QStringLiteral("myAnswerFill"), mine.fill},
      {QStringLiteral("myAnswerEdge"), mine.edge},
      {QStringLiteral("myAnswerInk"), mine.ink},
      {QStringLiteral("rightAnswerFill"), theme.resultRight.fill},
      {QStringLiteral("rightAnswerEdge"), theme.resultRight.edge},
      {QStringLiteral("rightAnswerInk"), theme.resultRight.ink},
  };
}

QString missingQuestionLine(const QString& questionId) {
  // The id is joined on as it is, so a "%1" inside it would not be taken for a placeholder.
  return QStringLiteral("题目不存在（编号：") + questionId + QStringLiteral("）");
}

}  // namespace pellbrook
