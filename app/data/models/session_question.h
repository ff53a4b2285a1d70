#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/models/practice_records.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// One question of a practice session.
struct SessionQuestion {
  Question question;
  std::vector<Answer> answers;
  std::optional<AnswerResultRecord> content;  // the recorded answer
  bool isAnswered = false;
  std::optional<bool> isCorrect;
  int questionIndex = 0;
  bool isFavorite = false;
  std::optional<QString> note;  // the draft drawing JSON

  struct Changes {
    std::optional<AnswerResultRecord> content{};
    std::optional<bool> isAnswered{};
    std::optional<bool> isCorrect{};
    std::optional<bool> isFavorite{};
    std::optional<QString> note{};
  };
  // Unset changes keep the current value; question, options and index never change.
  SessionQuestion copyWith(const Changes& c) const;

  // The keys of the right options in option order ("AC"); "" when none is right.
  QString rightAnswer() const;
  // Several right keys: answered by picking options and confirming.
  bool isMultipleChoice() const { return hasSeveralRightKeys(rightAnswer()); }
  // The picked keys in option order, each once; unknown keys keep their place at the end.
  QString normalizedAnswer(const QString& keys) const;

  Json toJson() const;
};

}  // namespace pellbrook
