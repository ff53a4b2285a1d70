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

std::shared_ptr<SqliteDatabase> SqliteDatabase::openBlocking(const QString& path, Mode mode, const OnOpen& onOpen,
                                                             DatabaseFailurePolicy failures) {
  std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(path, std::move(failures)));
  try {
    auto connection = std::make_unique<SqliteConnection>(path, mode);
    if (onOpen) onOpen(*connection);
    db->connection_ = std::move(connection);
  } catch (const DatabaseError& e) {
    std::rethrow_exception(translateDatabaseFailure(e, path, db->failures_));
  }
  return db;
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> SqliteDatabase::open(QString path, Mode mode, OnOpen onOpen,
                                                                  DatabaseFailurePolicy failures) {
  std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(path, failures));
  struct Outcome {
    std::unique_ptr<SqliteConnection> connection;
    std::exception_ptr error;
  };
  // Opened on the worker so that the handle's whole life is on that thread.
  QFuture<std::shared_ptr<Outcome>> future =
      QtConcurrent::run(&db->pool_, [path, mode, onOpen = std::move(onOpen), failures = std::move(failures)] {
        auto o = std::make_shared<Outcome>();
        try {
          o->connection = std::make_unique<SqliteConnection>(path, mode);
          if (onOpen) onOpen(*o->connection);
        } catch (const DatabaseError& e) {
          o->connection.reset();
          o->error = translateDatabaseFailure(e, path, failures);
        } catch (...) {
          o->connection.reset();
          o->error = std::current_exception();
        }
        return o;
      });
  std::shared_ptr<Outcome> outcome = co_await future;
  if (outcome->error) std::rethrow_exception(outcome->error);
  db->connection_ = std::move(outcome->connection);
  co_return db;
}

}  // namespace pellbrook
