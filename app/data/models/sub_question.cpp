/*
 * Reads, orders and writes the sub-questions of a question and the user's sub-answers. Stored
 * content is parsed into sub-questions, each with its stored position and the order parts found in
 * its text, and then sorted by those parts. Saved answers are decoded separately and matched to
 * the sorted list, which gives them their current index. Parsing sub-questions swallows errors,
 * while decoding answers lets them through.
 */
#include "data/models/sub_question.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QString textField(const Json& map, const char* key) { return strictText(map, key).value_or(QString()); }
std::optional<int> intField(const Json& map, const char* key) {
  const auto value = strictInteger(map, key);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

}  // namespace

SubQuestion SubQuestion::fromJson(const Json& map, int originalIndex) {
  if (!map.is_object()) throw std::invalid_argument("SubQuestion: not an object");
  SubQuestion s;
  s.content = textField(map, "content");
  s.key = textField(map, "key");
  s.originalIndex = originalIndex;
  s.orderParts = extractQuestionOrderParts(s.content);
  // The key is searched only when the content holds no label, so a label in the content wins.
  if (!s.orderParts) s.orderParts = extractQuestionOrderParts(s.key);
  return s;
}

// The order parts are written for readers of the JSON; fromJson ignores them and takes them from
// the texts again, and the position from its argument.
Json SubQuestion::toJson() const {
  Json j = Json::object();
  j["key"] = toStd(key);
  j["content"] = toStd(content);
  j["originalIndex"] = originalIndex;
  j["orderParts"] = valueOrNull(orderParts);
  return j;
}

SubQuestionAnswer SubQuestionAnswer::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("SubQuestionAnswer: not an object");
  SubQuestionAnswer a;
  a.index = intField(map, "index").value_or(0);
  a.originalIndex = intField(map, "originalIndex");
  // Null is tested first because textField turns it into an empty text, and an answer without a
  // label must stay apart from one whose label is empty.
  if (auto it = map.find("orderLabel"); it != map.end() && !it->is_null()) {
    a.orderLabel = textField(map, "orderLabel");
  }
  a.answer = textField(map, "answer");
  if (auto it = map.find("isCorrect"); it != map.end() && !it->is_null()) {
    // Only true or false is taken as a mark; a 0 or 1 throws.
    if (!it->is_boolean()) throw std::invalid_argument("SubQuestionAnswer: isCorrect must be a flag");
    a.isCorrect = it->get<bool>();
  }
  return a;
}

Json SubQuestionAnswer::toJson() const {
  Json j = Json::object();
  j["index"] = index;
  j["originalIndex"] = valueOrNull(originalIndex);
  j["orderLabel"] = textOrNull(orderLabel);
  j["answer"] = toStd(answer);
  j["isCorrect"] = valueOrNull(isCorrect);
  return j;
}

SubQuestionAnswer SubQuestionAnswer::copyWith(const Changes& c) const {
  SubQuestionAnswer a = *this;
  if (c.index) a.index = *c.index;
  if (c.originalIndex) a.originalIndex = c.originalIndex;
  if (c.orderLabel) a.orderLabel = c.orderLabel;
  if (c.answer) a.answer = *c.answer;
  if (c.isCorrect) a.isCorrect = c.isCorrect;
  return a;
}

// Takes the first match only, with at most one colon of either width: "问题：2.3." gives 2 and 3, the
// last dot staying outside the match.
std::optional<OrderParts> extractQuestionOrderParts(const QString& text) {
  // Unicode blanks: a full-width space after 问题 is common in these texts.
  static const QRegularExpression pattern(QStringLiteral("问题\\s*[：:]?\\s*([0-9]+(?:\\.[0-9]+)*)"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString captured = match.captured(1);
  if (captured.isEmpty()) return std::nullopt;
  OrderParts parts;
  for (const QString& piece : captured.split(QLatin1Char('.'))) {
    bool ok = false;
    const int n = piece.toInt(&ok);
    // A piece too large for int drops the whole label rather than leaving a shortened one.
    if (!ok) return std::nullopt;
    parts.push_back(n);
  }
  return parts;
}

std::optional<QString> formatQuestionOrderParts(const std::optional<OrderParts>& parts) {
  if (!parts || parts->empty()) return std::nullopt;
  QStringList pieces;
  for (int n : *parts) pieces << QString::number(n);
  return pieces.join(QLatin1Char('.'));
}

int compareQuestionOrderParts(const std::optional<OrderParts>& a, const std::optional<OrderParts>& b) {
  if (!a && !b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  const size_t length = std::max(a->size(), b->size());
  for (size_t i = 0; i < length; ++i) {
    // The -1 puts a parent before its children: 2 against 2.1 compares -1 with 1 in the second
    // place. Numbers compare as numbers, so 2.9 comes before 2.10.
    const int x = i < a->size() ? (*a)[i] : -1;
    const int y = i < b->size() ? (*b)[i] : -1;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::vector<SubQuestion> parseSubQuestions(const std::optional<QString>& content) {
  if (!content || content->isEmpty()) return {};
  try {
    const Json list = parseJson(toStd(*content), json_limits::kStored);
    if (!list.is_array()) throw std::invalid_argument("sub-questions: not a list");
    std::vector<SubQuestion> out;
    int position = 0;
    // Positions are counted in stored order before the sort, so originalIndex still tells where an
    // element stood. One bad element throws and so empties the whole result.
    for (const Json& element : list) out.push_back(SubQuestion::fromJson(element, position++));
    std::stable_sort(out.begin(), out.end(), [](const SubQuestion& x, const SubQuestion& y) {
      const int order = compareQuestionOrderParts(x.orderParts, y.orderParts);
      // Equal or missing labels fall back to the stored position.
      return order != 0 ? order < 0 : x.originalIndex < y.originalIndex;
    });
    return out;
  } catch (const std::exception& e) {
    logger().d(QStringLiteral("Error parsing sub-questions: ") + QString::fromUtf8(e.what()));
    return {};
  }
}

// With either list empty the saved answers return unchanged. Otherwise the result follows the
// sub-questions' order: a saved answer labelled "2" with index 0 gets index 1 when the
// sub-question labelled 2 now stands second.
QList<SubQuestionAnswer> normalizeSubQuestionAnswers(const std::vector<SubQuestion>& subQuestions,
                                                     const QList<SubQuestionAnswer>& saved) {
  if (subQuestions.empty() || saved.isEmpty()) return saved;
  QList<SubQuestionAnswer> out;
  for (size_t i = 0; i < subQuestions.size(); ++i) {
    const SubQuestion& sub = subQuestions[i];
    const auto label = formatQuestionOrderParts(sub.orderParts);
    const SubQuestionAnswer* hit = nullptr;
    auto findFirst = [&](auto matches) {
      for (const auto& a : saved) {
        if (matches(a)) return &a;
      }
      // The cast gives both returns the same pointer type, which the lambda's deduced return type
      // needs.
      return static_cast<const SubQuestionAnswer*>(nullptr);
    };
    if (label) hit = findFirst([&](const SubQuestionAnswer& a) { return a.orderLabel == label; });
    // An answer saved without a stored position never matches here, since an empty optional is
    // unequal to any number.
    if (!hit) hit = findFirst([&](const SubQuestionAnswer& a) { return a.originalIndex == sub.originalIndex; });
    if (!hit) hit = findFirst([&](const SubQuestionAnswer& a) { return a.index == static_cast<int>(i); });
    // A sub-question without a saved answer gets no entry, so the result can be shorter than the
    // list; use an entry's index, not its place in the result.
    if (!hit) continue;
    // Index and position are rewritten to the current ones; the saved label survives only if the
    // sub-question has none.
    out.append(SubQuestionAnswer{static_cast<int>(i), sub.originalIndex, label ? label : hit->orderLabel, hit->answer,
                                 hit->isCorrect});
  }
  return out;
}

QString encodeSubQuestionAnswers(const QList<SubQuestionAnswer>& answers) {
  Json list = Json::array();
  for (const auto& a : answers) list.push_back(a.toJson());
  return toQString(list.dump());
}

// Nothing is caught here, so one malformed element fails the whole text and the caller must handle
// the exception.
QList<SubQuestionAnswer> decodeSubQuestionAnswers(const QString& text) {
  const Json list = parseJson(toStd(text), json_limits::kStored);
  if (!list.is_array()) throw std::invalid_argument("essay answer: not a list");
  QList<SubQuestionAnswer> out;
  for (const Json& element : list) out.append(SubQuestionAnswer::fromJson(element));
  return out;
}

}  // namespace pellbrook
