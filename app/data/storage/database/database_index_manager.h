#pragma once

#include <QStringList>

namespace pellbrook {

class SqliteConnection;

// Creates the question bank's indexes once per file and records it under
// `_metadata.index_version`. Never throws: the database works without an
// index, only slower.
class DatabaseIndexManager {
 public:
  static constexpr int kIndexVersion = 1;

  // On the database's own thread (the question bank opens with it). Waits for
  // a connection that holds the file's write lock (up to its busy timeout).
  // False, logged as a failure, when an index is missing afterwards; while
  // the file was held throughout, the version stays unrecorded and the next
  // open tries again.
  static bool ensureIndexesBlocking(SqliteConnection& connection);
  // The CREATE INDEX statements, in creation order.
  static QStringList createStatements();
  // 0 when none is recorded or it cannot be read.
  static int indexVersion(SqliteConnection& connection);
};

}  // namespace pellbrook
