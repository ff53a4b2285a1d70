#pragma once

#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

class SqlStatement;

// Reads the rows of a statement as questions, straight from the column values
// (the columns are looked up by name once per statement), with the same
// typing rules as Question::fromMap. The text columns are copied as the bytes
// SQLite gives into one buffer per row: nothing is converted until read.
class QuestionReader {
 public:
  explicit QuestionReader(const SqlStatement& statement);

  Question read(const SqlStatement& statement) const;

 private:
  struct Slot {
    const Question::Column* column;
    int index;  // the statement's column
  };
  std::vector<Slot> slots_;  // the question's columns the statement has
};

}  // namespace pellbrook
