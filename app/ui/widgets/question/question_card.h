#pragma once

#include <QString>
#include <QVariantMap>

#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

// A text of a question as the card shows it: decoded, its empty ends trimmed,
// and HTML when it holds a tag, else Markdown.
struct CardText {
  QString text;
  bool html = false;
  bool operator==(const CardText&) const = default;
};
CardText cardText(const QString& stored);

// What the read-only question card shows of a question and its options: the
// type badge, the stem, the options with the right ones marked (an option is
// right when the right-answer text holds its key), the sub-questions of a
// case-analysis or essay question as the practice screen heads them, the
// deciphered analysis and the right answer. A plain map for QML:
// {typeBadge, title: {text, html}, options: [{key, content: {text, html}, right}],
//  subQuestions: [{heading, html}], subQuestionStyles, analysis: {text, html}, rightAnswer}.
QVariantMap questionCardView(const Question& question, const std::vector<Answer>& answers);

}  // namespace pellbrook
