/*
 * Reads a question's stored options and flags each one as right and as chosen by testing its key
 * against the right keys and the given answer.
 */
#include "data/areas/mock_exam/mock_exam_review_options.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/areas/mock_exam/mock_exam_records.h"
#include "utils/content_decoding.h"

namespace pellbrook {

bool answerHoldsKey(const QString& answer, const QString& key) {
  // Otherwise an option without a key would equal an empty answer and show as chosen.
  if (key.isEmpty()) return false;
  if (answer == key) return true;
  // A longer key has to equal the whole answer; a single one is looked up after separators are
  // dropped, so "A,C" holds "C".
  return key.size() == 1 && sortedAnswerKeys(answer).contains(key);
}

std::vector<ReviewOptionRow> reviewOptionRows(const Question& question, const QString& answer) {
  const QByteArray text = decodeQuestionContent(question.content().value_or(QStringLiteral("[]"))).toUtf8();
  // The view points into `text`, which must outlive the parse.
  const std::optional<Json> list = tryParseJson(std::string_view(text.constData(), text.size()), json_limits::kStored);
  if (!list || !list->is_array()) throw ServiceError(QStringLiteral("选项内容无法读取"));
  const QString rightKeys = question.rightanswer().value_or(QString());
  std::vector<ReviewOptionRow> rows;
  for (const Json& item : *list) {
    // One item that is not an object fails the whole list; no partial rows are returned.
    if (!item.is_object()) throw ServiceError(QStringLiteral("选项内容无法读取"));
    ReviewOptionRow row;
    row.key = lenientText(item, "key").value_or(QString());
    row.content = lenientText(item, "content").value_or(QString());
    row.right = answerHoldsKey(rightKeys, row.key);
    row.chosen = answerHoldsKey(answer, row.key);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace pellbrook
