/*
 * Keeps and reads back the seconds spent on a record through jobs handed to the database. Without
 * a database or with an empty id, keep does nothing and find gives none.
 */
#include "data/areas/attempts/practice_time_store.h"

#include <algorithm>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<> PracticeTimeStore::keep(QString examId, qint64 seconds) {
  if (!db_ || examId.isEmpty()) co_return;
  // Negative time is stored as 0; the last value is the current time in milliseconds since the
  // epoch.
  const std::vector<SqlValue> values = {examId, std::max<qint64>(0, seconds),
                                        static_cast<qint64>(AppClock::get().now().toMSecsSinceEpoch())};
  // The job carries its own copy of the values. With 300 kept, a write of 240 leaves 300 and one
  // of 400 makes it 400; updateTime moves in both cases.
  auto writing = db_->run([values](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO practice_time (examId, seconds, updateTime) VALUES (?, ?, ?) "
                             "ON CONFLICT (examId) DO UPDATE SET seconds = max(seconds, excluded.seconds), "
                             "updateTime = excluded.updateTime"),
              values);
  });
  co_await writing;
}

QCoro::Task<std::optional<qint64>> PracticeTimeStore::find(QString examId) {
  std::optional<qint64> seconds;
  if (!db_ || examId.isEmpty()) co_return seconds;
  auto reading = db_->run([examId](SqliteConnection& c) {
    return c.query(QStringLiteral("SELECT seconds FROM practice_time WHERE examId = ?"), {examId});
  });
  const SqlRows rows = co_await reading;
  if (rows.empty()) co_return seconds;
  // A value that is not an integer leaves the result empty, as if no row existed.
  if (const auto* n = std::get_if<qint64>(&rows.front().value(0))) seconds = std::max<qint64>(0, *n);
  co_return seconds;
}

const state::FutureProvider<std::shared_ptr<PracticeTimeStore>> practiceTimeStoreProvider =
    storeOnUserDatabase<PracticeTimeStore>(QStringLiteral("继续练习时不会接着已用的时间"), "practiceTimeStoreProvider");

}  // namespace pellbrook
