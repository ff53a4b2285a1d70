#pragma once

#include <QString>
#include <QVariantMap>

#include <vector>

#include "data/models/practice_records.h"
#include "data/models/question_bank_models.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

// What the review dialogs of a result show of one answer, beside its question.

// Whether an answer holds a key: the same text, or one key among several ("AC" holds "C").
bool answerHoldsKey(const QString& answer, const QString& key);

// One option of a reviewed question, its content as stored.
struct ReviewOptionRow {
  QString key;
  QString content;
  bool right = false;   // among the question's right keys
  bool chosen = false;  // among the answer's keys
  bool operator==(const ReviewOptionRow&) const = default;
};
// The options of the question's content (Base64 or not), in stored order.
// Content that is not a list of objects throws ServiceError.
std::vector<ReviewOptionRow> reviewOptionRows(const Question& question, const QString& answer);

// One reviewed answer as the dialogs draw it: {questionId, subjectId, heading
// "第N题", titleHtml, options [{key, content, right, chosen, mark ("check",
// "close" or ""), fill, edge, keyFill}], optionsError ("" or "选项加载失败: …"),
// myAnswer ("未作答" for none), myAnswerRight, myAnswerIcon, rightAnswer,
// analysisHtml ("" for none), and the tones of the two answer boxes:
// myAnswerFill/Edge/Ink in the right tones when it picks exactly the right
// keys, the wrong ones when not, the neutral ones when unanswered;
// rightAnswerFill/Edge/Ink in the right ones}.
QVariantMap reviewCard(const Question& question, const AnswerResultRecord& record, int number,
                       const ThemeData& theme);

// The line that stands for a question the local bank lacks.
QString missingQuestionLine(const QString& questionId);

}  // namespace pellbrook
