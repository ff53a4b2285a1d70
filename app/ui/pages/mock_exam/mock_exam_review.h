#pragma once

#include <QString>
#include <QVariantMap>

#include "data/areas/mock_exam/mock_exam_review_options.h"
#include "data/models/practice_records.h"
#include "data/models/question_bank_models.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

// What the review dialogs of a result show of one answer, beside its question.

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
