#pragma once

#include <QString>
#include <QThreadPool>

#include <memory>
#include <type_traits>

#include <QCoro/QCoroTask>

#include "core/async/run_blocking.h"
#include "core/errors/app_error.h"
#include "data/sqlite/database_failures.h"
#include "data/sqlite/sqlite_connection.h"

namespace pellbrook {

// The one owner of a database handle: the connection lives on a worker thread
// of its own, statements run there one after another, and callers co_await
// their results on the UI thread.
//
//   auto pending = db->run([id](SqliteConnection& c) { return c.query(sql, {id}); });
//   auto rows = co_await pending;
//
// The task is made in a statement of its own: g++ 12 destroys the temporaries
// of a co_await expression (the lambda, argument copies) twice.
class SqliteDatabase : public std::enable_shared_from_this<SqliteDatabase> {
 public:
  using Mode = SqliteConnection::Mode;
  // Runs on the worker right after the file is opened (schema set-up).
  using OnOpen = std::function<void(SqliteConnection&)>;

  // Failures while opening and in every later run() pass through `failures`.
  static QCoro::Task<std::shared_ptr<SqliteDatabase>> open(QString path, Mode mode, OnOpen onOpen = {},
                                                           DatabaseFailurePolicy failures = {});
  // Blocking form for code that already runs off the UI thread.
  static std::shared_ptr<SqliteDatabase> openBlocking(const QString& path, Mode mode, const OnOpen& onOpen = {},
                                                      DatabaseFailurePolicy failures = {});

  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  const QString& path() const { return path_; }
  bool isOpen() const { return connection_ != nullptr; }

  // Runs work(connection) on the worker and resumes with its result or error.
  template <class F>
  auto run(F work) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection&>> {
    using R = std::invoke_result_t<F, SqliteConnection&>;
    // The coroutine keeps the database alive until it resumes on the caller's
    // thread; the worker holds no reference, so the last one is never dropped
    // there (the destructor waits for the worker).
    auto self = shared_from_this();
    SqliteDatabase* db = self.get();
    auto running = runOnPool(&pool_, [db, work = std::move(work)]() mutable -> R {
      try {
        if (!db->connection_) throw DatabaseError(QStringLiteral("database is closed"), 21);
        return work(*db->connection_);
      } catch (const DatabaseError& e) {
        // Damage and a full disk are named for the file and its folder.
        std::rethrow_exception(translateDatabaseFailure(e, db->path_, db->failures_));
      }
    });
    if constexpr (std::is_void_v<R>) {
      co_await running;
    } else {
      R result = co_await running;
      co_return result;
    }
  }

  // run() inside one transaction.
  template <class F>
  auto transaction(F work) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection&>> {
    return run([work = std::move(work)](SqliteConnection& c) mutable {
      return c.transaction([&] { return work(c); });
    });
  }

  // Waits for queued work and closes the handle. Later runs fail.
  void close();

 private:
  SqliteDatabase(QString path, DatabaseFailurePolicy failures);
  QString path_;
  DatabaseFailurePolicy failures_;
  QThreadPool pool_;
  std::unique_ptr<SqliteConnection> connection_;
};

}  // namespace pellbrook
