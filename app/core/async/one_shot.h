#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace pellbrook {

// A value that arrives once, awaited with a time limit. complete() may come
// from a signal handler; the waiter resumes from the event loop, never inside
// the caller of complete(). Copies share the same state.
template <class T>
class OneShot {
  struct State {
    std::optional<T> value;
    bool finished = false;  // a value arrived or the time ran out
    std::coroutine_handle<> waiter;

    void resumeLater() {
      if (auto h = std::exchange(waiter, nullptr)) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
      }
    }
  };

 public:
  OneShot() : state_(std::make_shared<State>()) {}

  void complete(T value) {
    if (state_->finished) return;
    state_->finished = true;
    state_->value = std::move(value);
    state_->resumeLater();
  }
  bool finished() const { return state_->finished; }

  struct Awaiter {
    std::shared_ptr<State> state;
    std::chrono::milliseconds limit;
    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> h) {
      state->waiter = h;
      if (limit.count() < 0) return;
      QTimer::singleShot(limit, QCoreApplication::instance(), [s = state] {
        if (s->finished) return;
        s->finished = true;
        s->resumeLater();
      });
    }
    std::optional<T> await_resume() const { return state->value; }
  };

  // Bind to a named local before co_await (see docs/architecture.md).
  // The result is empty when the limit passed first; a negative limit waits for ever.
  Awaiter wait(std::chrono::milliseconds limit) const { return Awaiter{state_, limit}; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace pellbrook
