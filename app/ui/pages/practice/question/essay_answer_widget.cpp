/*
 * Splits a reference answer at its 【问题n】 markers into sorted sections, and words the summary that
 * goes with them. One pass over the text yields both the lead-in and the sections;
 * EssayAnswerWidgetModel keeps these from setContent on and builds the view's maps from them on
 * request. updateSummary works the summary out anew after a change of content, answers or mode,
 * from either the user's marks or the filled-in texts. The setters can come in any order.
 */
#include "ui/pages/practice/question/essay_answer_widget.h"

#include <QRegularExpression>

#include <algorithm>

#include "ui/theme/type_scale.h"
#include "ui/widgets/question/question_presentation.h"

namespace pellbrook {
namespace {

// A marker is 【问题 with a dotted number (blanks and a colon allowed before
// it), optionally in a <strong>; its body runs to the next marker or the end.
// The body ends only where a whole marker begins: text after a "【问题" that
// is no marker ("【问题】", "【问题1的分析】") belongs to the body instead of
// being lost between two matches.
// `\z`, not `$`: a body runs to the very end, past a final line break. Blanks
// are Unicode ones, as full-width spaces are common in these texts.
const QRegularExpression& markerPattern() {
  // Compiled once, on the first call. The lookahead leaves the next marker unconsumed, so the next
  // match can begin on it: "【问题1】A【问题2】B" gives two matches with the bodies A and B. The digits
  // are ASCII only, Unicode properties or not.
  static const QRegularExpression re(
      QStringLiteral("(?:<strong>\\s*)?【问题\\s*[：:]?\\s*([0-9]+(?:\\.[0-9]+)*)】(?:\\s*</strong>)?(.*?)"
                     "(?=(?:<strong>\\s*)?【问题\\s*[：:]?\\s*[0-9]+(?:\\.[0-9]+)*】|\\z)"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption |
          QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// What one pass finds. firstMarker can be set while kept is empty, when no marker has a body.
struct Split {
  qsizetype firstMarker = -1;  // where the first match starts
  std::vector<ReferenceAnswerSection> kept;
};

Split split(const QString& text) {
  Split out;
  if (text.isEmpty()) return out;
  auto it = markerPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Recorded before the blank-body test, so a marker without a body still ends the leading text.
    // "前言【问题1】【问题2】B" gives firstMarker 2 and a single section, that of question 2.
    if (out.firstMarker < 0) out.firstMarker = match.capturedStart(0);
    const QString body = match.captured(2).trimmed();
    if (body.isEmpty()) continue;
    out.kept.push_back({extractQuestionOrderParts(match.captured(0)), body});
  }
  // Stable: equal labels keep their order in the text.
  std::stable_sort(out.kept.begin(), out.kept.end(), [](const auto& a, const auto& b) {
    // Strictly less: stable_sort needs a comparator that is false for equal labels.
    return compareQuestionOrderParts(a.orderParts, b.orderParts) < 0;
  });
  return out;
}

// Takes the Split by value so that a caller finished with it can move it in and no section is
// copied.
std::vector<ReferenceAnswerSection> sectionsOf(const QString& text, Split s) {
  if (text.isEmpty()) return {};
  if (s.kept.empty()) return {ReferenceAnswerSection{std::nullopt, text}};
  // A member of a parameter is not moved implicitly on return; without std::move the vector would
  // be copied.
  return std::move(s.kept);
}

QString leadingTextOf(const QString& text, const Split& s) {
  // Covers both no marker (-1) and a marker at the very start (0). The -1 must not reach left(),
  // which returns the whole text for a negative length.
  if (s.firstMarker <= 0) return {};
  const QString leading = trimEmptyHtmlEdges(text.left(s.firstMarker));
  // Markup alone (the "<p>" that opens the first section's paragraph) shows nothing.
  static const QRegularExpression markupAndBlanks(QStringLiteral("<[^>]*>|&nbsp;|&#160;|\\s"),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::UseUnicodePropertiesOption);
  // The markup is removed from a copy, used only for the test; the text returned keeps its tags. A
  // lone "<p>" gives "", while "<p>参考答案：" comes back with its "<p>".
  return QString(leading).remove(markupAndBlanks).isEmpty() ? QString() : leading;
}

}  // namespace

std::vector<ReferenceAnswerSection> parseReferenceAnswerSections(const QString& text) {
  return sectionsOf(text, split(text));
}

QString referenceAnswerLeadingText(const QString& text) { return leadingTextOf(text, split(text)); }

// Counts entries of the list without looking at their index, so it relies on one entry per
// sub-question. With three sub-questions, two marks give "2/3" as Pending; three marks with two
// right give the bold result "2/3" as Request.
EssaySummary selfMarkingSummary(int subQuestionCount, const QList<SubQuestionAnswer>& answers) {
  const int n = subQuestionCount;
  int marked = 0;
  int right = 0;
  for (const auto& a : answers) {
    // Tests whether a verdict exists, not what it is: an answer marked wrong still counts as
    // marked.
    if (!a.isCorrect) continue;
    ++marked;
    if (*a.isCorrect) ++right;
  }
  using Tone = EssaySummary::Tone;
  // Tested first, so a question without sub-questions and without marks asks for marking instead
  // of reporting "0/0".
  if (marked == 0) return {Tone::Request, QStringLiteral("info"), QStringLiteral("请对照参考答案，标记每个问题的正确性")};
  if (marked < n) {
    return {Tone::Pending, QStringLiteral("pending"),
            QStringLiteral("已标记 %1/%2 个问题，请继续标记剩余问题").arg(marked).arg(n)};
  }
  const QString result = QStringLiteral("答题结果：%1/%2 个问题正确").arg(right).arg(n);
  if (right == n) return {Tone::Right, QStringLiteral("check_circle"), result, true};
  return {Tone::Request, QStringLiteral("info"), result, true};
}

EssaySummary completionSummary(int subQuestionCount, const QList<SubQuestionAnswer>& answers) {
  const auto filled = std::count_if(answers.begin(), answers.end(),
                                    [](const SubQuestionAnswer& a) { return !a.answer.trimmed().isEmpty(); });
  using Tone = EssaySummary::Tone;
  // Zero sub-questions count as incomplete; without the first test, 0 == 0 would report a finished
  // answer.
  if (subQuestionCount > 0 && filled == subQuestionCount) {
    return {Tone::Right, QStringLiteral("check_circle"), QStringLiteral("主观题已提交，按完成度计入每日打卡")};
  }
  return {Tone::Incomplete, QStringLiteral("pending"), QStringLiteral("主观题尚未填写完整")};
}

// --- the card's model ------------------------------------------------------------------------

EssayAnswerWidgetModel::EssayAnswerWidgetModel(QObject* parent) : QObject(parent) { updateSummary(); }

void EssayAnswerWidgetModel::setContent(int subQuestionCount, const QString& referenceAnswer) {
  // contentSet_ lets the first call through even when it brings 0 and "", the values the members
  // start with.
  if (contentSet_ && subQuestionCount == subQuestionCount_ && referenceAnswer == referenceAnswer_) return;
  contentSet_ = true;
  subQuestionCount_ = subQuestionCount;
  referenceAnswer_ = referenceAnswer;
  // One pass of the marker pattern serves both.
  Split parts = split(referenceAnswer);
  leading_ = leadingTextOf(referenceAnswer, parts);
  sections_ = sectionsOf(referenceAnswer, std::move(parts));
  // Emitted once leading_ and sections_ both match the new text, since a directly connected
  // listener reads them back during the emit.
  emit contentChanged();
  // The sub-question count is the total in the summaries, so new content can change them even with
  // the same answers.
  updateSummary();
}

void EssayAnswerWidgetModel::setAnswers(const QList<SubQuestionAnswer>& answers) {
  if (answers == answers_) return;
  answers_ = answers;
  updateSummary();
}

void EssayAnswerWidgetModel::setSelfMarking(bool on) {
  if (on == selfMarking_) return;
  selfMarking_ = on;
  updateSummary();
}

void EssayAnswerWidgetModel::setFontMultiple(qreal multiple) {
  // A relative comparison: a difference that is only floating-point rounding does not make the
  // view rebuild its styles.
  if (qFuzzyCompare(multiple, fontMultiple_)) return;
  fontMultiple_ = multiple;
  emit looksChanged();
}

QString EssayAnswerWidgetModel::summaryTone() const {
  // Without a default case, compilers can warn when a new tone is added but not handled here.
  switch (summary_.tone) {
    case EssaySummary::Tone::Request:
      return QStringLiteral("request");
    case EssaySummary::Tone::Pending:
      return QStringLiteral("pending");
    case EssaySummary::Tone::Right:
      return QStringLiteral("right");
    case EssaySummary::Tone::Incomplete:
      break;
  }
  return QStringLiteral("incomplete");
}

void EssayAnswerWidgetModel::updateSummary() {
  EssaySummary next = selfMarking_ ? selfMarkingSummary(subQuestionCount_, answers_)
                                   : completionSummary(subQuestionCount_, answers_);
  // Compares the whole summary, so a change that does not show stays silent: in self-marking mode,
  // editing an answer's text alters neither count and emits nothing.
  if (next == summary_ && !summary_.text.isEmpty()) return;
  summary_ = std::move(next);
  emit summaryChanged();
}

QVariantList EssayAnswerWidgetModel::sections() const {
  QVariantList out;
  // With a single section the view shows wholeHtml instead, which also keeps any text in front of
  // the marker.
  if (!splitIntoSections()) return out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    // The fallback is the one-based position in the sorted list, not in the text.
    const auto label = sections_[i].orderLabel().value_or(QString::number(i + 1));
    out << QVariantMap{{QStringLiteral("title"), QStringLiteral("问题 ") + label + QStringLiteral(" 参考答案：")},
                       {QStringLiteral("html"), sections_[i].content}};
  }
  return out;
}

QVariantMap EssayAnswerWidgetModel::styles() const {
  // The keys are element names. The size carries fontMultiple_, which is why setFontMultiple
  // announces looksChanged.
  return {{QStringLiteral("body"), QStringLiteral("margin: 0; padding: 0; font-size: ") + cssPixels(type_scale::kBodyLarge * fontMultiple_) +
                                       QStringLiteral("; line-height: 1.5")},
          {QStringLiteral("p"), QStringLiteral("margin: 0")}};
}

}  // namespace pellbrook
