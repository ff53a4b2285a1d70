#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

class SqlStatement;

// Reads the rows of a statement as questions, straight from the column values
// (the columns are looked up by name once per statement), with the same
// typing rules as Question::fromMap. Ids and names that repeat across the
// rows (subject, chapter, knowledge point, paper) are converted once and
// shared by every question that holds them.
class QuestionReader {
 public:
  explicit QuestionReader(const SqlStatement& statement);
  ~QuestionReader();

  Question read(const SqlStatement& statement);
  // The column of the options JSON (-1 when the statement has none): its
  // stored bytes can be parsed without a trip through UTF-16.
  int contentColumn() const { return contentColumn_; }

 private:
  class SharedTexts;
  struct Slot {
    const Question::Column* column;
    int index;  // -1: not in the statement (the field keeps its default)
    std::unique_ptr<SharedTexts> shared;
  };
  std::vector<Slot> slots_;
  int contentColumn_ = -1;
};

}  // namespace pellbrook
