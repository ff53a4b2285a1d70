#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <type_traits>

#include <QCoro/QCoroTask>

#include "core/async/run_blocking.h"

namespace pellbrook {

// Serialises the preparation of one database file between processes: an
// exclusive operating-system lock on "<database>.prepare.lock", taken with
// waiting. The lock dies with its process, so a file left behind never blocks.
class DatabasePreparationLock {
 public:
  static QString lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".prepare.lock");
  }

  // Blocking: holds the lock while `action` runs; releases it also when the
  // action throws. Call it off the UI thread.
  template <class F>
  static auto runBlocking(const QString& databasePath, F&& action) -> std::invoke_result_t<F> {
    Held held(lockPathFor(databasePath));
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      try {
        action();
      } catch (...) {
        held.releaseQuietly();
        throw;
      }
      held.release();
    } else {
      try {
        auto result = action();
        held.release();
        return result;
      } catch (...) {
        held.releaseQuietly();
        throw;
      }
    }
  }

  // The same, awaited from the UI thread; `action` runs on a pool thread.
  template <class F>
  static auto run(QString databasePath, F action) -> QCoro::Task<std::invoke_result_t<F>> {
    return runOffUiThread([databasePath, action = std::move(action)]() mutable {
      return runBlocking(databasePath, action);
    });
  }

 private:
  class Held {
   public:
    explicit Held(const QString& lockPath);  // creates the folder and the file, then waits for the lock
    ~Held() { releaseQuietly(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void release();  // throws FileSystemError when unlocking fails (after closing)
    void releaseQuietly() noexcept;

   private:
    QString path_;
    std::intptr_t handle_ = -1;
    bool locked_ = false;
  };
};

}  // namespace pellbrook
