/*
 * Flattens a question and its answers into one map for the card. Stored texts pass through
 * `cardText`, which decodes them and notes whether they hold markup, so each becomes a pair of
 * text and html flag. Sub-questions skip that step and carry their content as it stands.
 */
#include "ui/widgets/question/question_card.h"

#include <QRegularExpression>
#include <QVariantList>

#include "ui/widgets/question/question_presentation.h"
#include "utils/crypto_utils.h"

namespace pellbrook {
namespace {

QVariantMap textMap(const CardText& text) {
  return {{QStringLiteral("text"), text.text}, {QStringLiteral("html"), text.html}};
}

}  // namespace

CardText cardText(const QString& stored) {
  // A letter must follow the bracket directly: "<p>" and "</b>" count as markup, "a < b" does not.
  // Compiled once, as it is used for every text.
  static const QRegularExpression tag(QStringLiteral("</?[a-z][^>]*>"), QRegularExpression::CaseInsensitiveOption);
  // Empty paragraphs and breaks at either end show as nothing.
  const QString decoded = decodeDisplayHtml(stored);
  return {decoded, tag.match(decoded).hasMatch()};
}

QVariantMap questionCardView(const Question& question, const std::vector<Answer>& answers) {
  const QString rightAnswer = question.rightanswer().value_or(QString());
  QVariantList options;
  for (const Answer& answer : answers) {
    // The right answer may name several keys: "ABD" marks A, B and D. An empty key is excluded
    // because every string contains the empty one, and without a stored answer no option is right.
    const bool right = question.rightanswer() && !answer.key.isEmpty() && rightAnswer.contains(answer.key);
    options << QVariantMap{{QStringLiteral("key"), answer.key},
                           {QStringLiteral("content"), textMap(cardText(answer.content))},
                           {QStringLiteral("right"), right}};
  }
  // A case-analysis or essay question asks its sub-questions where a choice question lists options.
  QVariantList subQuestions;
  // For other question types the list stays empty, but its entry is still in the map.
  if (isEssayType(question.type())) {
    const std::vector<SubQuestion> subs = questionSubQuestions(question);
    for (std::size_t i = 0; i < subs.size(); ++i) {
      subQuestions << QVariantMap{{QStringLiteral("heading"), subQuestionHeading(subs[i], static_cast<int>(i))},
                                  {QStringLiteral("html"), subs[i].content}};
    }
  }
  // The analysis is decrypted before `cardText` sees it, since the search for tags needs the
  // readable text.
  return {{QStringLiteral("typeBadge"), questionTypeText(question.type())},
          {QStringLiteral("title"), textMap(cardText(question.title()))},
          {QStringLiteral("options"), options},
          {QStringLiteral("subQuestions"), subQuestions},
          {QStringLiteral("subQuestionStyles"), subQuestionStyles(1.0)},
          {QStringLiteral("analysis"), textMap(cardText(CryptoUtils::decryptParse(question.parse().value_or(QString()))))},
          {QStringLiteral("rightAnswer"), rightAnswer}};
}

}  // namespace pellbrook
