#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include <QCoro/QCoroTask>

#include "core/errors/app_error.h"

namespace pellbrook {

namespace detail {

template <class T>
struct TimeoutState {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
  bool timedOut = false;
  std::coroutine_handle<> waiter;

  void wake() {
    if (!waiter) return;
    const auto h = waiter;
    waiter = {};
    h.resume();
  }
};

template <class T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state) {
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
  if (!state->timedOut) state->wake();
}

template <class T>
struct TimeoutAwaiter {
  std::shared_ptr<TimeoutState<T>> state;
  bool await_ready() const noexcept { return state->done; }
  void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
  void await_resume() const noexcept {}
};

}  // namespace detail

// The result of `task`, or a TimeoutError once `limit` has passed first. The
// abandoned task runs on to its end; its late result is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString what = {}) {
  auto state = std::make_shared<detail::TimeoutState<T>>();
  detail::runToEnd<T>(std::move(task), state);
  if (!state->done) {
    QTimer::singleShot(limit, QCoreApplication::instance(), [state] {
      if (state->done || state->timedOut) return;
      state->timedOut = true;
      state->wake();
    });
    detail::TimeoutAwaiter<T> awaiter{state};
    co_await awaiter;
  }
  if (!state->done) throw TimeoutError(what.isEmpty() ? QStringLiteral("timed out") : what + QStringLiteral(" timed out"));
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

// Like withTimeout, with `message` as the whole text of the TimeoutError: the
// words the user reads when the request took too long.
template <class T>
QCoro::Task<T> withTimeoutMessage(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message) {
  auto bounded = withTimeout(std::move(task), limit);
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(bounded);
      co_return;
    } else {
      T value = co_await std::move(bounded);
      co_return value;
    }
  } catch (const TimeoutError&) {
    throw TimeoutError(message);
  }
}

}  // namespace pellbrook
