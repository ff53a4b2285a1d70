#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "data/models/sub_question.h"
#include "data/storage/question_bank/session_question.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

// How a question is shown (badge, options, result, analysis, essay answers),
// as plain functions of its record: the practice pager's pages and the pages
// that show a question read-only share them, and so do their tests.

// The badge of a question type: "选择题", "案例题", "论文题", else "未知".
QString questionTypeText(qint64 type);
// The badge of a question in a list: a choice question by its right keys
// ("单选" for one, "多选" for several), any other by its type's badge.
QString questionBadgeText(const Question& question);
// Case-analysis and essay questions: sub-questions instead of options.
bool isEssayType(qint64 type);

// The keys of the right options in option order, joined ("AB"; "" when none).
QString correctAnswerKeys(const SessionQuestion& vm);
// What a question's page says in place of its options when they cannot be
// decoded; "" when they can, and for a question without options.
QString optionsErrorText(const SessionQuestion& vm);

// The text without empty HTML (blank paragraphs, line breaks, &nbsp;) at its two ends.
QString trimEmptyHtmlEdges(const QString& html);
// Stored question text as shown: decoded, then trimmed at its ends.
QString decodeDisplayHtml(const QString& text);

// An option counts as chosen when the recorded answer holds its key.
bool isOptionChosen(const RecordedAnswer& record, const QString& key);

// The colours of one option row: the theme's option colours of its state.
struct OptionLook {
  QColor background;
  QColor border;  // also the key circle
  QColor keyText;
  bool keyWhite = false;  // the key sits in a coloured circle
  // A right key the answer left out of a question with several: besides its
  // colours it carries the label "漏选", so it is told apart without colour.
  bool missed = false;
  bool operator==(const OptionLook&) const = default;
};
// `chosen`: recorded (or, while composing a new answer, picked) key;
// `multipleChoice`: the question has several right keys.
OptionLook optionLook(bool answered, bool isRight, bool chosen, bool multipleChoice, const ThemeData& theme);

// Options take taps until the question is answered; recite mode allows answering again.
bool optionsTappable(bool answered, bool reciteMode);

// The panel under the options of an answered choice question (or any one in recite mode).
struct ResultPanel {
  enum class Verdict { Right, Wrong, Neutral };
  bool visible = false;
  Verdict verdict = Verdict::Neutral;
  QString heading;          // "回答正确！" / "回答错误"; "" for the neutral panel
  QString correctAnswer;    // "正确答案：AB"
  QString myAnswer;         // "你的答案：A"; "" without an answer record
};
ResultPanel resultPanel(const SessionQuestion& vm, bool reciteMode);

// The colours of the result panel: the theme's result colours of its verdict.
struct ResultLook {
  QColor background;
  QColor border;  // transparent when the panel has none
  QColor accent;  // icon and heading
  bool operator==(const ResultLook&) const = default;
};
ResultLook resultLook(ResultPanel::Verdict verdict, const ThemeData& theme);

// The analysis HTML of a choice question: deciphered, decoded, trimmed; "" for none.
QString analysisHtml(const std::optional<QString>& parse);
// The reference answer of an essay-type question: deciphered only.
QString referenceAnswerText(const std::optional<QString>& parse);

// A CSS length in pixels for the style sheets of question HTML ("22.5px").
QString cssPixels(double size);

// Room left under the page so its end scrolls clear of the bottom bar.
double bottomSafeSpacing(bool dailyFooterShown);

// The sub-questions of a case-analysis or essay question; its stored content
// may be Base64 like any other question text.
std::vector<SubQuestion> questionSubQuestions(const Question& question);
// The heading of the sub-question at `position` (from 0) of that list: "问题 "
// and its label ("问题 2.1"), or its position counted from 1 without one.
QString subQuestionHeading(const SubQuestion& subQuestion, int position);
// The style sheet of a sub-question's HTML at a text size multiple, without a
// colour for `strong` text: the view adds the theme's.
QVariantMap subQuestionStyles(qreal fontMultiple);

// The sub-answers kept in the answer record; anything malformed gives none.
QList<SubQuestionAnswer> storedSubAnswers(const RecordedAnswer& record);
// The working sub-answers of a question: `entry` mapped onto its sub-questions.
QList<SubQuestionAnswer> currentEssayAnswers(const std::vector<SubQuestion>& subQuestions,
                                             const QList<SubQuestionAnswer>& entry);
QList<SubQuestionAnswer> currentEssayAnswers(const SessionQuestion& vm,
                                             const QHash<int, QList<SubQuestionAnswer>>& essayAnswersByQuestion);
// At least one sub-question, an answer for each, none of them blank.
bool canSubmitEssayQuestion(const std::vector<SubQuestion>& subQuestions, const QList<SubQuestionAnswer>& current);
bool canSubmitEssayQuestion(const SessionQuestion& vm,
                            const QHash<int, QList<SubQuestionAnswer>>& essayAnswersByQuestion);

}  // namespace pellbrook
