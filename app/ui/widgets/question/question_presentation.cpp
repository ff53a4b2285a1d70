#include "ui/widgets/question/question_presentation.h"

#include <QRegularExpression>

#include <exception>

#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"

namespace pellbrook {

namespace {

// Material shades the option and result colours are made of.
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kGrey300 = 0xFFE0E0E0;
constexpr QRgb kGrey600 = 0xFF757575;
constexpr QRgb kGrey700 = 0xFF616161;
constexpr QRgb kGrey800 = 0xFF424242;
constexpr QRgb kBlue400 = 0xFF42A5F5;
constexpr QRgb kNearBlack = 0xFF212121;

QColor withOpacity(QColor color, double opacity) {
  color.setAlpha(qRound(opacity * 255));
  return color;
}

// One run of empty tokens: blanks, non-breaking spaces, line and rule tags,
// paragraphs and divisions holding nothing else.
const QString kEmptyToken = QStringLiteral(
    "(?:\\s|&nbsp;|&#160;|<br\\s*/?>|<hr\\s*/?>|<p[^>]*>\\s*(?:&nbsp;|&#160;|\\s|<br\\s*/?>)*</p>|"
    "<div[^>]*>\\s*(?:&nbsp;|&#160;|\\s|<br\\s*/?>)*</div>)");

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
  if (question.type != ChoiceQuestion) return questionTypeText(question.type);
  return hasSeveralRightKeys(question.rightanswer.value_or(QString())) ? QStringLiteral("多选")
                                                                       : QStringLiteral("单选");
}

bool isEssayType(qint64 type) { return type == CaseQuestion || type == EssayQuestion; }

QString correctAnswerKeys(const SessionQuestion& vm) { return vm.rightAnswer(); }

QString trimEmptyHtmlEdges(const QString& html) {
  QString text = html.trimmed();
  if (text.isEmpty()) return QString();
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

bool isOptionChosen(const std::optional<AnswerResultRecord>& record, const QString& key) {
  return record && !key.isEmpty() && record->myanswer.contains(key);
}

OptionLook optionLook(bool answered, bool isRight, bool chosen, bool dark, const QColor& primary) {
  if (answered && isRight) {
    return dark ? OptionLook{QColor(0xFF1F3D1F), QColor(0xFF4A8B4A), Qt::white, true}
                : OptionLook{withOpacity(QColor(kGreen), 0.1), QColor(kGreen), Qt::white, true};
  }
  if (answered && chosen) {
    return dark ? OptionLook{QColor(0xFF3D1F1F), QColor(0xFF8B3A3A), Qt::white, true}
                : OptionLook{withOpacity(QColor(kRed), 0.1), QColor(kRed), Qt::white, true};
  }
  // Picks wait for "确认答案" on questions with several right keys, so they
  // must stand out from the plain options. The night theme's primary colour
  // is black, so the dark look has a blue of its own.
  if (!answered && chosen) {
    return dark ? OptionLook{withOpacity(QColor(kBlue400), 0.2), QColor(kBlue400), Qt::white, true}
                : OptionLook{withOpacity(primary, 0.1), primary, Qt::white, true};
  }
  return dark ? OptionLook{QColor(0xFF1E1E1E), QColor(kGrey700), QColor(kGrey300), false}
              : OptionLook{QColor(Qt::white), QColor(kGrey300), QColor(kNearBlack), false};
}

bool optionsTappable(bool answered, bool reciteMode) { return !answered || reciteMode; }

ResultPanel resultPanel(const SessionQuestion& vm, bool reciteMode) {
  ResultPanel panel;
  panel.visible = !isEssayType(vm.question.type) && (vm.isAnswered || reciteMode);
  if (!panel.visible) return panel;
  // Reciting an unanswered question only reveals the answer: nothing was judged.
  if (!vm.isAnswered) {
    panel.verdict = ResultPanel::Verdict::Neutral;
  } else {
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

ResultLook resultLook(ResultPanel::Verdict verdict, bool dark, const QColor& primary) {
  switch (verdict) {
    case ResultPanel::Verdict::Right:
      return dark ? ResultLook{QColor(0xFF1F3D1F), QColor(0xFF4A8B4A), QColor(0xFF81C784)}
                  : ResultLook{withOpacity(QColor(kGreen), 0.1), QColor(Qt::transparent), QColor(kGreen)};
    case ResultPanel::Verdict::Wrong:
      return dark ? ResultLook{QColor(0xFF3D1F1F), QColor(0xFF8B3A3A), QColor(0xFFEF9A9A)}
                  : ResultLook{withOpacity(QColor(kRed), 0.1), QColor(Qt::transparent), QColor(kRed)};
    case ResultPanel::Verdict::Neutral:
      break;
  }
  return dark ? ResultLook{withOpacity(QColor(kGrey800), 0.5), QColor(kGrey600), QColor(kGrey300)}
              : ResultLook{withOpacity(primary, 0.1), QColor(Qt::transparent), primary};
}

QString analysisHtml(const std::optional<QString>& parse) {
  if (!parse) return QString();
  return decodeDisplayHtml(CryptoUtils::decryptParse(*parse));
}

QString referenceAnswerText(const std::optional<QString>& parse) {
  return parse ? CryptoUtils::decryptParse(*parse) : QString();
}

QString cssPixels(double size) { return QString::number(size, 'g', 4) + QStringLiteral("px"); }

double bottomSafeSpacing(bool dailyFooterShown) { return dailyFooterShown ? 180.0 : 48.0; }

std::vector<SubQuestion> questionSubQuestions(const Question& question) {
  if (!question.content) return {};
  return parseSubQuestions(decodeQuestionContent(*question.content));
}

QList<SubQuestionAnswer> storedSubAnswers(const std::optional<AnswerResultRecord>& record) {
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
  return currentEssayAnswers(questionSubQuestions(vm.question),
                             essayAnswersByQuestion.value(vm.questionIndex));
}

bool canSubmitEssayQuestion(const std::vector<SubQuestion>& subQuestions, const QList<SubQuestionAnswer>& current) {
  if (subQuestions.empty() || current.size() != static_cast<qsizetype>(subQuestions.size())) return false;
  for (const auto& a : current) {
    if (a.answer.trimmed().isEmpty()) return false;
  }
  return true;
}

bool canSubmitEssayQuestion(const SessionQuestion& vm,
                            const QHash<int, QList<SubQuestionAnswer>>& essayAnswersByQuestion) {
  const auto subQuestions = questionSubQuestions(vm.question);
  return canSubmitEssayQuestion(subQuestions,
                                currentEssayAnswers(subQuestions, essayAnswersByQuestion.value(vm.questionIndex)));
}

}  // namespace pellbrook
