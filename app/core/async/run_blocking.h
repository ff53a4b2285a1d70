#pragma once

#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include <QCoro/QCoroTask>

namespace pellbrook {

namespace detail {

// The object through which a coroutine suspended on this thread is resumed
// from a worker: one per thread that waits for pooled work, made on first use
// and never deleted, so that a late worker never posts to a deleted object (a
// thread that has ended simply never runs what is posted to it).
inline QObject* resumerOfThisThread() {
  static thread_local QObject* resumer = new QObject;
  return resumer;
}

// One trip of work to a pool and back: the outcome, and who waits for it.
template <class R>
struct PoolTrip {
  enum Phase { kRunning, kFinished, kAwaited };
  std::conditional_t<std::is_void_v<R>, std::monostate, std::optional<R>> value{};
  std::exception_ptr error;
  std::atomic<int> phase{kRunning};
  std::coroutine_handle<> waiter;
  QObject* resumer = nullptr;

  // On the worker, once value or error is set: a coroutine already waiting is
  // resumed on its own thread; one that has not yet looked finds it finished.
  void finish() {
    if (phase.exchange(kFinished, std::memory_order_acq_rel) == kAwaited) {
      QMetaObject::invokeMethod(resumer, [h = waiter] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

template <class R>
struct PoolTripAwaiter {
  std::shared_ptr<PoolTrip<R>> trip;
  bool await_ready() const noexcept { return trip->phase.load(std::memory_order_acquire) == PoolTrip<R>::kFinished; }
  bool await_suspend(std::coroutine_handle<> h) {
    trip->waiter = h;
    trip->resumer = resumerOfThisThread();
    // Finished meanwhile: carry on without suspending.
    return trip->phase.exchange(PoolTrip<R>::kAwaited, std::memory_order_acq_rel) != PoolTrip<R>::kFinished;
  }
  void await_resume() const noexcept {}
};

template <class F, class R>
class PoolTripRunnable : public QRunnable {
 public:
  PoolTripRunnable(F work, std::shared_ptr<PoolTrip<R>> trip) : work_(std::move(work)), trip_(std::move(trip)) {}
  // A pool cleared before the work ran still resumes its coroutine, with an error.
  ~PoolTripRunnable() override {
    if (!ran_) {
      trip_->error = std::make_exception_ptr(std::runtime_error("the work was dropped before it ran"));
      trip_->finish();
    }
  }
  void run() override {
    ran_ = true;
    try {
      if constexpr (std::is_void_v<R>) {
        work_();
      } else {
        trip_->value.emplace(work_());
      }
    } catch (...) {
      trip_->error = std::current_exception();
    }
    trip_->finish();
  }

 private:
  F work_;
  std::shared_ptr<PoolTrip<R>> trip_;
  bool ran_ = false;
};

}  // namespace detail

// Runs blocking work on `pool` and resumes the awaiting coroutine on its own
// thread with the work's result or exception. The trip back is one event
// posted to the awaiting thread (a future and its watcher would post several
// and allocate more), which is what a small database read mostly pays for.
template <class F>
auto runOnPool(QThreadPool* pool, F work) -> QCoro::Task<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto trip = std::make_shared<detail::PoolTrip<R>>();
  pool->start(new detail::PoolTripRunnable<F, R>(std::move(work), trip));
  detail::PoolTripAwaiter<R> finished{trip};
  co_await finished;
  if (trip->error) std::rethrow_exception(trip->error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*trip->value);
}

// Runs blocking work (file copies, locks, heavy parsing) on Qt's thread pool and
// resumes the awaiting coroutine on the UI thread with its result or exception.
template <class F>
auto runOffUiThread(F work) -> QCoro::Task<std::invoke_result_t<F>> {
  return runOnPool(QThreadPool::globalInstance(), std::move(work));
}

}  // namespace pellbrook
