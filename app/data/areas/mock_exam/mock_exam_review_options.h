#pragma once

#include <QString>

#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

// The options of a question as a result's review shows them beside an answer.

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

}  // namespace pellbrook
