#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

namespace pellbrook {

// The result of `future` once it has finished, moved out of it: co_await on a
// typed QFuture copies its result (a whole set of rows, say). The wait is on a
// named future without a value (g++ 12 destroys the temporaries of a co_await
// expression twice).
template <class T>
QCoro::Task<T> takeWhenFinished(QFuture<T> future) {
  QFuture<void> finished(future);
  co_await finished;
  co_return future.takeResult();
}

// Runs blocking work on `pool` and resumes the awaiting coroutine on its own
// thread with the work's result or exception.
template <class F>
auto runOnPool(QThreadPool* pool, F work) -> QCoro::Task<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  struct Outcome {
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    std::exception_ptr error;
  };
  // The future is a named local: g++ 12 destroys the temporaries of a
  // co_await expression twice, and the closure owns `work`.
  QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
    Outcome o;
    try {
      if constexpr (std::is_void_v<R>) {
        work();
      } else {
        o.value.emplace(work());
      }
    } catch (...) {
      o.error = std::current_exception();
    }
    return o;
  });
  auto finished = takeWhenFinished(std::move(future));
  Outcome outcome = co_await finished;
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

// Runs blocking work (file copies, locks, heavy parsing) on Qt's thread pool and
// resumes the awaiting coroutine on the UI thread with its result or exception.
template <class F>
auto runOffUiThread(F work) -> QCoro::Task<std::invoke_result_t<F>> {
  return runOnPool(QThreadPool::globalInstance(), std::move(work));
}

}  // namespace pellbrook
