#pragma once

#include <QStringList>

#include <memory>

#include <QCoro/QCoroTask>

namespace pellbrook {

class SqliteConnection;
class SqliteDatabase;

// Creates the question bank's indexes once per file and records it under
// `_metadata.index_version`. Never fails: problems are logged and the database
// is used without the missing index.
class DatabaseIndexManager {
 public:
  static constexpr int kIndexVersion = 1;

  static QCoro::Task<> ensureIndexes(std::shared_ptr<SqliteDatabase> database);
  // The same, on the database's own thread.
  static void ensureIndexesBlocking(SqliteConnection& connection);
  // The CREATE INDEX statements, in creation order.
  static QStringList createStatements();
  // 0 when none is recorded or it cannot be read.
  static int indexVersion(SqliteConnection& connection);
};

}  // namespace pellbrook
