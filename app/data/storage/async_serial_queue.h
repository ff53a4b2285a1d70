#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <deque>
#include <functional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// Runs asynchronous actions strictly one after another, in the order they were
// queued. A failed action passes its failure to its own caller and never blocks
// the actions behind it.
class AsyncSerialQueue {
 public:
  template <class T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
    Turn turn{this};
    co_await turn;
    Release release{this};
    co_return co_await action();
  }

  bool busy() const { return busy_; }

 private:
  struct Turn {
    AsyncSerialQueue* queue;
    bool await_ready() {
      if (queue->busy_) return false;
      queue->busy_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { queue->waiters_.push_back(waiter); }
    void await_resume() {}
  };
  struct Release {
    AsyncSerialQueue* queue;
    ~Release() { queue->handOver(); }
  };

  // The next waiter inherits the turn; it resumes from the event loop so a
  // long chain of quick actions never nests on the stack.
  void handOver() {
    if (waiters_.empty()) {
      busy_ = false;
      return;
    }
    const auto next = waiters_.front();
    waiters_.pop_front();
    QTimer::singleShot(0, QCoreApplication::instance(), [next] { next.resume(); });
  }

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiters_;
};

}  // namespace pellbrook
