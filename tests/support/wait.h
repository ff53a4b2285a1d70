#pragma once

// Blocking waits for tests. QCoro::waitFor swallows a task's exception and then
// never returns; this one rethrows it, and gives up after a time limit.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

namespace pellbrook::test {

namespace detail {
template <class T>
struct WaitState {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <class T>
QCoro::Task<> runAndRecord(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      T value = co_await std::move(task);
      state->value.emplace(std::move(value));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  if (state->loop) state->loop->quit();
}
}  // namespace detail

template <class T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto state = std::make_shared<detail::WaitState<T>>();
  detail::runAndRecord(std::move(task), state);
  if (!state->done) {
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    state->loop = nullptr;
  }
  if (!state->done) throw std::runtime_error("waitFor: the task did not finish in time");
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Runs the event loop until pred() holds or the limit passes; returns pred().
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents alone leaves deleteLater() objects alive outside an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace pellbrook::test
