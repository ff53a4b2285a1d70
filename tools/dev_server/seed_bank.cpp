/*
 * Gives read-only SQL access to a private copy of the built-in question bank. The constructor
 * makes and opens the copy, rows() runs a query and turns its result into JSON, and the destructor
 * closes the database. Failures to copy, open or query are thrown as std::runtime_error.
 */
#include "seed_bank.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

#include "data/storage/database/database_locations.h"

namespace pellbrook::devserver {
namespace {

// SQLite leaves the handle null when it has no memory for one, so there is no message to ask for.
std::runtime_error sqliteError(sqlite3* db, const char* what) {
  return std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SeedBank::SeedBank(const QString& folder) {
  // Refreshed on every start: a rebuilt app may carry a new bank.
  const QString path = QDir(folder).filePath(QStringLiteral("seed_bank.db"));
  const QString builtIn = seedDatabasePath();
  // QFile::copy() does not overwrite, so the old copy must go first; if it cannot be removed, the
  // copy below fails and throws.
  QFile::remove(path);
  if (!QFile::copy(builtIn, path)) {
    throw std::runtime_error("cannot copy the built-in question bank " + builtIn.toStdString());
  }
  // An installed bank is read-only, and so would its copy be, which would stop the next start replacing it.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The message belongs to the handle, so it is taken before closing. A failed open can still
    // leave a handle, and the destructor does not run when a constructor throws, so it is closed
    // here.
    const auto error = sqliteError(db_, "cannot open the question bank");
    sqlite3_close(db_);
    db_ = nullptr;
    throw error;
  }
}

SeedBank::~SeedBank() { sqlite3_close(db_); }

// Fills the placeholders of `sql` by position and returns an array with one object per row, empty
// when nothing matches. Column names become keys, so two columns of the same name leave only the
// later value; an alias keeps both.
Json SeedBank::rows(const char* sql, const std::vector<Json>& params) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) throw sqliteError(db_, "bad query");
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite counts placeholders from 1.
    const int index = int(i) + 1;
    const Json& value = params[i];
    if (value.is_number_integer()) {
      sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
    } else if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    } else {
      // Whatever is neither an integer nor a string is bound as NULL, fractions and booleans
      // included.
      sqlite3_bind_null(statement, index);
    }
  }
  Json out = Json::array();
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Json row = Json::object();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const char* name = sqlite3_column_name(statement, column);
      switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: row[name] = sqlite3_column_int64(statement, column); break;
        case SQLITE_FLOAT: row[name] = sqlite3_column_double(statement, column); break;
        case SQLITE_NULL: row[name] = nullptr; break;
        default:
          // Text and blobs both end here; the explicit length keeps any zero bytes inside them.
          row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                  size_t(sqlite3_column_bytes(statement, column)));
      }
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  // The loop ends on any result but a row, so an error midway must be told from the normal end;
  // the rows read until then are dropped.
  if (step != SQLITE_DONE) throw sqliteError(db_, "query failed");
  return out;
}

}  // namespace pellbrook::devserver
