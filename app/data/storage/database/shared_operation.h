#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <QCoro/QCoroTask>

namespace pellbrook {

// One asynchronous operation shared by every caller that asks while it runs.
// When it ends (either way) the slot empties and the next call starts anew.
// A caller that names what the operation works on (`key`: the file it
// prepares) joins only one started for the same key; one still running for
// another key (a data folder left meanwhile) ends on its own, unjoined.
template <class T>
class SharedOperation {
 public:
  QCoro::Task<T> join(std::function<QCoro::Task<T>()> start, QString key = {}) {
    std::shared_ptr<State> state = running_;
    if (!state || state->key != key) {
      state = std::make_shared<State>();
      state->key = std::move(key);
      running_ = state;
      drive(start(), state, this);
    }
    if (!state->done) {
      Awaiter awaiter{state};
      co_await awaiter;
    }
    if (state->error) std::rethrow_exception(state->error);
    // A copy in a local: g++ 12 moves from the operand of co_return, and the
    // value is shared by every caller.
    T result = *state->value;
    co_return result;
  }

  bool running() const { return running_ != nullptr; }

 private:
  struct State {
    QString key;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    void await_resume() const noexcept {}
  };

  static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state, SharedOperation* owner) {
    try {
      T value = co_await std::move(task);
      state->value.emplace(std::move(value));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    if (owner->running_ == state) owner->running_.reset();
    auto waiters = std::move(state->waiters);
    for (auto h : waiters) h.resume();
  }

  std::shared_ptr<State> running_;
};

}  // namespace pellbrook
