#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace bench_support {

// Runs a task to its end on the current thread's event loop: the benchmarks
// time the app's coroutines from plain functions.
template <class T>
T wait(QCoro::Task<T> task) {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
  auto run = [&]() -> QCoro::Task<> {
    try {
      T v = co_await std::move(task);
      value.emplace(std::move(v));
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto driver = run();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

}  // namespace bench_support
