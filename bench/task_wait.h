#pragma once

#include <QEventLoop>

#include <exception>
#include <optional>

namespace floor_runner {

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

}  // namespace floor_runner
