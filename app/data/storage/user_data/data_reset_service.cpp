/*
 * Counts the rows of the user's record tables and empties them, each as one job given to the
 * database. Two fixed table lists drive the work: kTables sets the labels and the order of the
 * statistics, and both lists are cleared. The two operations treat errors differently: the
 * statistics turn a failure into a missing count, while the reset logs it and passes it on to the
 * caller.
 */
#include "data/storage/user_data/data_reset_service.h"

#include <QStringList>

#include "core/errors/app_error.h"
#include "data/storage/console_print.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {
namespace {

// `name` goes into the SQL text, `label` into the statistics, and `clearedLine` is printed once
// the table has been emptied. The label stays empty for tables that are not counted.
struct ResetTable {
  const char* name;
  const char* label;
  const char* clearedLine;
};

// Fixed names: no caller supplies a table.
constexpr ResetTable kTables[] = {
    {"answer_result", "答题记录", "[Reset] Cleared answer_result table"},
    {"exam", "考试记录", "[Reset] Cleared exam table"},
    {"note", "草稿纸", "[Reset] Cleared note table (草稿纸)"},
};

// Cleared too, though not counted on the reset page: a mock exam kept unfinished
// would otherwise come back after the records it belongs with are gone.
constexpr ResetTable kAlsoCleared[] = {
    {"mock_exam_draft", "", "[Reset] Cleared mock_exam_draft table (未交卷的模拟考试)"},
    {"practice_time", "", "[Reset] Cleared practice_time table (练题用时)"},
    {"review_card", "", "[Reset] Cleared review_card table (错题复习)"},
};

// A check that fails is logged and answered with false, so the reset passes over that table
// instead of rolling back the others.
bool tableExists(SqliteConnection& c, const QString& name) {
  try {
    return c.tableExists(name);
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("[Reset] Failed to check table %1: %2").arg(name, errorText(e)));
    return false;
  }
}

}  // namespace

std::vector<ResetCount> DataResetService::uncountedStatistics() {
  std::vector<ResetCount> stats;
  for (const auto& t : kTables) stats.push_back({QString::fromUtf8(t.label), std::nullopt});
  return stats;
}

QCoro::Task<std::vector<ResetCount>> DataResetService::getResetStatistics() {
  // Starting from lines without counts means that a job that fails as a whole still leaves every
  // label in the result, shown as unknown.
  std::vector<ResetCount> stats = uncountedStatistics();
  try {
    auto counting = db_->run([](SqliteConnection& c) {
      std::vector<std::optional<qint64>> out;
      for (const auto& t : kTables) {
        const QString name = QString::fromUtf8(t.name);
        // One try per table, so an unreadable table costs its own count alone. Each path through
        // the loop adds exactly one entry, which keeps `out` in step with kTables.
        try {
          if (!c.tableExists(name)) {
            out.push_back(0);
            continue;
          }
          // SQL cannot bind a table name as a parameter, so the fixed name is written into the
          // text in quotes.
          const SqlRows rows = c.query(QStringLiteral("SELECT COUNT(*) AS count FROM \"%1\"").arg(name));
          const auto* n = rows.empty() ? nullptr : std::get_if<qint64>(&rows.front().value(0));
          out.push_back(n ? std::optional<qint64>(*n) : std::nullopt);
        } catch (const std::exception& e) {
          consolePrint(QStringLiteral("[Reset] Failed to count %1: %2").arg(name, errorText(e)));
          out.push_back(std::nullopt);
        }
      }
      return out;
    });
    auto counts = co_await counting;
    // Both vectors follow the order of kTables, so index i means the same table in each.
    for (size_t i = 0; i < stats.size(); ++i) stats[i].count = counts[i];
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("Error in getResetStatistics: ") + errorText(e));
  }
  QStringList parts;
  for (const auto& s : stats) {
    // With counts 12, 0 and none, the printed parts are "答题记录: 12", "考试记录: 0" and "草稿纸: unknown".
    parts << QStringLiteral("%1: %2").arg(s.label, s.count ? QString::number(*s.count) : QStringLiteral("unknown"));
  }
  consolePrint(QStringLiteral("Reset statistics: {") + parts.join(QStringLiteral(", ")) + QLatin1Char('}'));
  co_return stats;
}

QCoro::Task<> DataResetService::resetAllData() {
  try {
    auto clearing = db_->run([](SqliteConnection& c) {
      // Collected inside the transaction and printed after it, so a rollback does not announce
      // tables as cleared.
      QStringList cleared;
      c.transaction([&] {
        auto clear = [&](const ResetTable& t) {
          const QString name = QString::fromUtf8(t.name);
          if (!tableExists(c, name)) return;
          c.execute(QStringLiteral("DELETE FROM \"%1\"").arg(name));
          cleared << QString::fromUtf8(t.clearedLine);
        };
        for (const auto& t : kTables) clear(t);
        for (const auto& t : kAlsoCleared) clear(t);
      });
      for (const auto& line : cleared) consolePrint(line);
      // SQLite refuses VACUUM inside a transaction, so it runs after the commit. The rows are
      // already gone by then, so a failure here is logged and does not fail the reset.
      try {
        c.executeScript(QStringLiteral("VACUUM"));
        consolePrint(QStringLiteral("[Reset] Database vacuumed"));
      } catch (const std::exception& e) {
        consolePrint(QStringLiteral("[Reset] Skip VACUUM: ") + errorText(e));
      }
    });
    co_await clearing;
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("[Reset] Error: ") + errorText(e));
    throw;
  }
}

}  // namespace pellbrook
