#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

namespace pellbrook {

class SqliteDatabase;

// One line of the reset statistics: what would be lost, and how many rows
// (none when they could not be counted: "unknown" is not "0").
struct ResetCount {
  QString label;
  std::optional<qint64> count;
  bool operator==(const ResetCount&) const = default;
};

// Counts and clears the user's local records before a full data reset.
// key_value (the current subject, settings) survives.
class DataResetService {
 public:
  explicit DataResetService(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  // "答题记录", "考试记录", "草稿纸" with their row counts, in that order; a
  // missing table counts 0, a table that cannot be read has no count. Never fails.
  QCoro::Task<std::vector<ResetCount>> getResetStatistics();
  // The same lines with no count: what the statistics say when the database
  // cannot be opened at all.
  static std::vector<ResetCount> uncountedStatistics();
  // Clears answer_result, exam and note (where they exist) in one transaction,
  // then compacts the file. A failed delete leaves every table as it was.
  QCoro::Task<> resetAllData();

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace pellbrook
