#pragma once

#include <QStringList>

namespace pellbrook {

class SqliteConnection;

// Creates the question bank's indexes once per file and records it under
// `_metadata.index_version`. Never fails: problems are logged and the database
// is used without the missing index.
class DatabaseIndexManager {
 public:
  static constexpr int kIndexVersion = 1;

  // On the database's own thread (the question bank opens with it).
  static void ensureIndexesBlocking(SqliteConnection& connection);
  // The CREATE INDEX statements, in creation order.
  static QStringList createStatements();
  // 0 when none is recorded or it cannot be read.
  static int indexVersion(SqliteConnection& connection);
};

}  // namespace pellbrook
