#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "floor_runner.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pellbrook {
class SqliteDatabase;
}

namespace floor_runner {

// The generated question bank the data rows share, made on first use: the
// file as it ships (no indexes) and a copy the app has prepared, opened once
// by the app and once through the bare C API.
struct Bank {
  QString seedPath;      // as generated: what a first start copies
  QString preparedPath;  // after the app's preparation (indexes made)
  QByteArray seedBytes;
  QStringList setIds;  // a practice set spread over the bank, in a scattered order
  QString subjectId;
  QString chapterId;
  std::shared_ptr<pellbrook::SqliteDatabase> questions;  // the app's handle
  std::shared_ptr<pellbrook::SqliteDatabase> user;       // an empty user database

  ~Bank();
  // The floors: the same statements through the C API, every column of every
  // row read as SQLite holds it (no conversion). Give the rows read.
  int rawSet();
  int rawChapter();

  sqlite3* raw = nullptr;
  sqlite3_stmt* setStatement = nullptr;
  sqlite3_stmt* chapterStatement = nullptr;
  std::vector<QByteArray> setIdsUtf8;
};

Bank& bankFor(const Settings& settings);
// Closes the handles (before the work folder goes).
void releaseBank();

}  // namespace floor_runner
