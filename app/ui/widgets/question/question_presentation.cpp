/*
 * Turns a question and its recorded answer into the strings, flags and colours that a view shows.
 * Apart from two patterns built once, the functions hold no state, so equal input gives equal
 * output. Display text is decoded and then trimmed at its ends, and an analysis is deciphered
 * before that. Choice questions go through the option and result functions. Case and essay
 * questions have their content parsed into sub-questions, the entered answers fitted to that list,
 * and the fitted list checked before it may be submitted.
 */
#include "ui/widgets/question/question_presentation.h"

#include <QRegularExpression>

#include <exception>

#include "ui/theme/type_scale.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"

namespace pellbrook {

namespace {

// One run of empty tokens: blanks, non-breaking spaces, line and rule tags,
// paragraphs and divisions holding nothing else.
const QString kEmptyToken = QStringLiteral(
    "(?:\\s|&nbsp;|&#160;|<br\\s*/?>|<hr\\s*/?>|<p[^>]*>\\s*(?:&nbsp;|&#160;|\\s|<br\\s*/?>)*</p>|"
    "<div[^>]*>\\s*(?:&nbsp;|&#160;|\\s|<br\\s*/?>)*</div>)");

// Built on the first call and reused. The "+" takes a whole run of empty tokens in one removal.
// The options let "<BR>" match like "<br>", and let \s match spaces beyond ASCII, such as the
// full-width space.
const QRegularExpression& leadingEmpty() {
  static const QRegularExpression re(QStringLiteral("^") + kEmptyToken + QStringLiteral("+"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& trailingEmpty() {
  static const QRegularExpression re(kEmptyToken + QStringLiteral("+$"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

}  // namespace

QString questionTypeText(qint64 type) {
  switch (type) {
    case ChoiceQuestion:
      return QStringLiteral("选择题");
    case CaseQuestion:
      return QStringLiteral("案例题");
    case EssayQuestion:
      return QStringLiteral("论文题");
    default:
      return QStringLiteral("未知");
  }
}

QString questionBadgeText(const Question& question) {
  // The right keys matter for choice questions only, so the other types leave here.
  if (question.type() != ChoiceQuestion) return questionTypeText(question.type());
  // A choice question without a stored right answer is judged on an empty key string.
  return hasSeveralRightKeys(question.rightanswer().value_or(QString())) ? QStringLiteral("多选")
                                                                       : QStringLiteral("单选");
}

bool isEssayType(qint64 type) { return type == CaseQuestion || type == EssayQuestion; }

QString correctAnswerKeys(const SessionQuestion& vm) { return vm.rightAnswer(); }

QString optionsErrorText(const SessionQuestion& vm) {
  // An essay-type question shows no options, so an error in reading them is not reported for it.
  if (isEssayType(vm.question.type()) || vm.answers.error().isEmpty()) return QString();
  return QStringLiteral("选项加载失败: 选项内容无法读取");
}

QString trimEmptyHtmlEdges(const QString& html) {
  QString text = html.trimmed();
  if (text.isEmpty()) return QString();
  // Repeats until a pass changes nothing; a pass that goes on has shortened the text, so the loop
  // ends. "<br>&nbsp;Text<p></p>" loses its first two tokens and the empty paragraph in the first
  // pass, and the second finds "Text" unchanged and returns it. Breaks inside the text stay, as
  // does a division whose only content is an empty paragraph.
  while (true) {
    const QString before = text;
    text.remove(leadingEmpty());
    text.remove(trailingEmpty());
    text = text.trimmed();
    if (text == before) return text;
    if (text.isEmpty()) return QString();
  }
}

QString decodeDisplayHtml(const QString& text) { return trimEmptyHtmlEdges(decodeQuestionContent(text)); }

bool isOptionChosen(const RecordedAnswer& record, const QString& key) {
  // The key is looked up as a substring: an answer "AC" holds "A" and "C" but not "B". The test
  // for an empty key is needed because every string contains the empty one, which would mark an
  // option without a key as chosen.
  return record && !key.isEmpty() && record->myanswer.contains(key);
}

// The first matching case wins, so their order matters. With right keys A and B and the answer
// "AC" on an answered question, A looks right, B missed, C wrong and D plain. The missed case has
// to precede the right one, which would otherwise take B as well.
OptionLook optionLook(bool answered, bool isRight, bool chosen, bool multipleChoice, const ThemeData& theme) {
  const auto marked = [](const OptionColors& c) { return OptionLook{c.fill, c.edge, c.key, true}; };
  // One right key left out of several is what the answer missed; the one
  // right key of a single choice is simply the answer.
  if (answered && isRight && !chosen && multipleChoice) {
    OptionLook look = marked(theme.optionMissed);
    look.missed = true;
    return look;
  }
  if (answered && isRight) return marked(theme.optionRight);
  if (answered && chosen) return marked(theme.optionWrong);
  // Picks wait for "确认答案" on questions with several right keys, so they
  // must stand out from the plain options.
  if (!answered && chosen) return marked(theme.optionPicked);
  return OptionLook{theme.optionPlain.fill, theme.optionPlain.edge, theme.optionPlain.key, false};
}

bool optionsTappable(bool answered, bool reciteMode) { return !answered || reciteMode; }

ResultPanel resultPanel(const SessionQuestion& vm, bool reciteMode) {
  ResultPanel panel;
  panel.visible = !isEssayType(vm.question.type()) && (vm.isAnswered || reciteMode);
  // A hidden panel goes back with its texts empty and its verdict neutral.
  if (!panel.visible) return panel;
  // Reciting an unanswered question only reveals the answer: nothing was judged.
  if (!vm.isAnswered) {
    panel.verdict = ResultPanel::Verdict::Neutral;
  } else {
    // An answered question without a stored judgement counts as wrong.
    panel.verdict = vm.isCorrect.value_or(false) ? ResultPanel::Verdict::Right : ResultPanel::Verdict::Wrong;
  }
  switch (panel.verdict) {
    case ResultPanel::Verdict::Right:
      panel.heading = QStringLiteral("回答正确！");
      break;
    case ResultPanel::Verdict::Wrong:
      panel.heading = QStringLiteral("回答错误");
      break;
    case ResultPanel::Verdict::Neutral:
      break;
  }
  panel.correctAnswer = QStringLiteral("正确答案：") + correctAnswerKeys(vm);
  if (vm.content) panel.myAnswer = QStringLiteral("你的答案：") + vm.content->myanswer;
  return panel;
}

ResultLook resultLook(ResultPanel::Verdict verdict, const ThemeData& theme) {
  const auto look = [](const ResultColors& c) { return ResultLook{c.fill, c.edge, c.ink}; };
  switch (verdict) {
    case ResultPanel::Verdict::Right:
      return look(theme.resultRight);
    case ResultPanel::Verdict::Wrong:
      return look(theme.resultWrong);
    case ResultPanel::Verdict::Neutral:
      break;
  }
  return look(theme.resultNeutral);
}

QString analysisHtml(const std::optional<QString>& parse) {
  // Only a missing analysis stops here; an empty string still goes through deciphering and
  // decoding.
  if (!parse) return QString();
  return decodeDisplayHtml(CryptoUtils::decryptParse(*parse));
}

QString referenceAnswerText(const std::optional<QString>& parse) {
  return parse ? CryptoUtils::decryptParse(*parse) : QString();
}

// Four significant digits without trailing zeros: 18.0 gives "18px" and 16.875 gives "16.88px".
QString cssPixels(double size) { return QString::number(size, 'g', 4) + QStringLiteral("px"); }

double bottomSafeSpacing(bool dailyFooterShown) { return dailyFooterShown ? 180.0 : 48.0; }

std::vector<SubQuestion> questionSubQuestions(const Question& question) {
  // Without content there are no sub-questions, and canSubmitEssayQuestion then refuses the
  // question.
  if (!question.content()) return {};
  return parseSubQuestions(decodeQuestionContent(*question.content()));
}

QString subQuestionHeading(const SubQuestion& subQuestion, int position) {
  return QStringLiteral("问题 ") + formatQuestionOrderParts(subQuestion.orderParts).value_or(QString::number(position + 1));
}

// Only the body size follows the multiple; the gap of 8px between paragraphs stays the same at
// every text size.
QVariantMap subQuestionStyles(qreal fontMultiple) {
  return {{QStringLiteral("body"), QStringLiteral("margin: 0; padding: 0; font-size: ") + cssPixels(type_scale::kBodyLarge * fontMultiple) +
                                       QStringLiteral("; line-height: 1.7")},
          {QStringLiteral("p"), QStringLiteral("margin: 0; margin-bottom: 8px")}};
}

// The same record field holds plain keys for a choice question, as isOptionChosen reads it, and
// encoded sub-answers here. That is why a decoding failure is an expected case and not passed on
// to the caller.
QList<SubQuestionAnswer> storedSubAnswers(const RecordedAnswer& record) {
  if (!record || record->myanswer.isEmpty()) return {};
  try {
    return decodeSubQuestionAnswers(record->myanswer);
  } catch (const std::exception&) {
    return {};  // an answer of another shape is no essay answer
  }
}

QList<SubQuestionAnswer> currentEssayAnswers(const std::vector<SubQuestion>& subQuestions,
                                             const QList<SubQuestionAnswer>& entry) {
  return normalizeSubQuestionAnswers(subQuestions, entry);
}

QList<SubQuestionAnswer> currentEssayAnswers(const SessionQuestion& vm,
                                             const QHash<int, QList<SubQuestionAnswer>>& essayAnswersByQuestion) {
  // A question index with no entry yet yields an empty list, and the lookup adds nothing to the
  // hash.
  return currentEssayAnswers(questionSubQuestions(vm.question),
                             essayAnswersByQuestion.value(vm.questionIndex));
}

bool canSubmitEssayQuestion(const std::vector<SubQuestion>& subQuestions, const QList<SubQuestionAnswer>& current) {
  // The counts must agree before the answers are looked at: two sub-questions with one answer are
  // refused even if that answer is filled in.
  if (subQuestions.empty() || current.size() != static_cast<qsizetype>(subQuestions.size())) return false;
  for (const auto& a : current) {
    // An answer of spaces or line breaks only is blank, and a single one holds back the whole
    // question.
    if (a.answer.trimmed().isEmpty()) return false;
  }
  return true;
}

bool canSubmitEssayQuestion(const SessionQuestion& vm,
                            const QHash<int, QList<SubQuestionAnswer>>& essayAnswersByQuestion) {
  // Parsed once and used twice, so the answers are fitted to the very list they are then checked
  // against.
  const auto subQuestions = questionSubQuestions(vm.question);
  return canSubmitEssayQuestion(subQuestions,
                                currentEssayAnswers(subQuestions, essayAnswersByQuestion.value(vm.questionIndex)));
}

}  // namespace pellbrook
