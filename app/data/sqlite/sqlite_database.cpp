#include "data/sqlite/sqlite_database.h"

namespace pellbrook {

SqliteDatabase::SqliteDatabase(QString path, DatabaseFailurePolicy failures)
    : path_(std::move(path)), failures_(std::move(failures)) {
  // One thread that stays: the handle is only ever used from it.
  pool_.setMaxThreadCount(1);
  pool_.setExpiryTimeout(-1);
}

SqliteDatabase::~SqliteDatabase() { close(); }

void SqliteDatabase::close() {
  pool_.waitForDone();
  connection_.reset();
}

namespace {

// The handle with its set-up done, or the failure named for the file and its folder.
std::unique_ptr<SqliteConnection> connect(const QString& path, SqliteConnection::Mode mode,
                                          const SqliteDatabase::OnOpen& onOpen, const DatabaseFailurePolicy& failures) {
  try {
    auto connection = std::make_unique<SqliteConnection>(path, mode);
    if (onOpen) onOpen(*connection);
    return connection;
  } catch (const DatabaseError& e) {
    std::rethrow_exception(translateDatabaseFailure(e, path, failures));
  }
}

}  // namespace

std::shared_ptr<SqliteDatabase> SqliteDatabase::openBlocking(const QString& path, Mode mode, const OnOpen& onOpen,
                                                             DatabaseFailurePolicy failures) {
  std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(path, std::move(failures)));
  db->connection_ = connect(path, mode, onOpen, db->failures_);
  return db;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> SqliteDatabase::open(QString path, Mode mode, OnOpen onOpen,
                                                                  DatabaseFailurePolicy failures) {
  std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(path, failures));
  // Opened on the worker so that the handle's whole life is on that thread
  // (a handle whose set-up failed is closed there too).
  auto opening = runOnPool(&db->pool_, [path, mode, onOpen = std::move(onOpen), failures = std::move(failures)] {
    return connect(path, mode, onOpen, failures);
  });
  auto connection = co_await opening;
  db->connection_ = std::move(connection);
  co_return db;
}

}  // namespace pellbrook
