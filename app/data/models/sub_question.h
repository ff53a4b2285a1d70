#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

// Sub-questions of a case-analysis or essay question and the user's answers to
// them. A JSON list of sub-answers is the stored and uploaded answer of such a
// question.

using OrderParts = std::vector<int>;

struct SubQuestion {
  QString key;
  QString content;  // HTML
  int originalIndex = 0;
  std::optional<OrderParts> orderParts;  // the dotted number after "问题"

  // "key" and "content" must be texts (or null/absent).
  static SubQuestion fromJson(const Json& map, int originalIndex);
  Json toJson() const;
  bool operator==(const SubQuestion&) const = default;
};

struct SubQuestionAnswer {
  int index = 0;
  std::optional<int> originalIndex;
  std::optional<QString> orderLabel;
  QString answer;
  std::optional<bool> isCorrect;  // the user's own mark

  // A value of the wrong type throws std::invalid_argument.
  static SubQuestionAnswer fromJson(const Json& map);
  Json toJson() const;

  struct Changes {
    std::optional<int> index{};
    std::optional<int> originalIndex{};
    std::optional<QString> orderLabel{};
    std::optional<QString> answer{};
    std::optional<bool> isCorrect{};
  };
  // Unset changes keep the old value, so a mark once set stays.
  SubQuestionAnswer copyWith(const Changes& c) const;
  bool operator==(const SubQuestionAnswer&) const = default;
};

// The order label of a text ("问题 2.3" gives 2 and 3), none without one.
std::optional<OrderParts> extractQuestionOrderParts(const QString& text);
// "2.3"; none for none or an empty list.
std::optional<QString> formatQuestionOrderParts(const std::optional<OrderParts>& parts);
// Labelled before unlabelled; numerically position by position, a missing position counting as -1.
int compareQuestionOrderParts(const std::optional<OrderParts>& a, const std::optional<OrderParts>& b);

// The stored sub-questions in label order; broken content gives none (and a debug line).
std::vector<SubQuestion> parseSubQuestions(const std::optional<QString>& content);
// Saved sub-answers mapped onto the current sub-questions: by label, then stored position, then place.
QList<SubQuestionAnswer> normalizeSubQuestionAnswers(const std::vector<SubQuestion>& subQuestions,
                                                     const QList<SubQuestionAnswer>& saved);

// The essay answer JSON text of a list of sub-answers, and back (throws on a malformed text).
QString encodeSubQuestionAnswers(const QList<SubQuestionAnswer>& answers);
QList<SubQuestionAnswer> decodeSubQuestionAnswers(const QString& text);

}  // namespace pellbrook
