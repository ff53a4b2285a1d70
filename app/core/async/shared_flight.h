#pragma once

// One operation in flight that any number of callers wait for, each seeing
// its outcome (a refresh of credentials several requests need at once).
#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace pellbrook {

class SharedFlight {
 public:
  using Operation = std::function<QCoro::Task<>()>;

  // Runs `operation` to its end, calls `landed` (the owner forgets the flight
  // there, before anyone resumes), then wakes every waiter with the outcome.
  static QCoro::Task<> drive(std::shared_ptr<SharedFlight> flight, Operation operation,
                             std::function<void()> landed) {
    std::exception_ptr error;
    try {
      co_await operation();
    } catch (...) {
      error = std::current_exception();
    }
    if (landed) landed();
    flight->error_ = error;
    flight->done_ = true;
    const auto waiters = std::move(flight->waiters_);
    for (const auto waiter : waiters) waiter.resume();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<SharedFlight> flight) : flight_(std::move(flight)) {}
    bool await_ready() const { return flight_->done_; }
    void await_suspend(std::coroutine_handle<> waiter) { flight_->waiters_.push_back(waiter); }
    // Rethrows the operation's failure.
    void await_resume() const {
      if (flight_->error_) std::rethrow_exception(flight_->error_);
    }

   private:
    std::shared_ptr<SharedFlight> flight_;
  };

 private:
  bool done_ = false;
  std::exception_ptr error_;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace pellbrook
