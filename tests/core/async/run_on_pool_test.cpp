#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <memory>
#include <stdexcept>

#include "core/async/run_blocking.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

struct OneThreadPool {
  QThreadPool pool;
  OneThreadPool() {
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
  }
  ~OneThreadPool() { pool.waitForDone(); }
};

// The coroutine goes on on the thread that awaited, with what the worker made.
QCoro::Task<std::pair<QThread*, QThread*>> threadsOfOneTrip(QThreadPool* pool) {
  auto trip = runOnPool(pool, [] { return QThread::currentThread(); });
  QThread* worker = co_await trip;
  co_return std::make_pair(worker, QThread::currentThread());
}

TEST(RunOnPoolTest, WorksOnThePoolAndResumesOnTheAwaitingThread) {
  OneThreadPool p;
  const auto [worker, resumedOn] = test::waitFor(threadsOfOneTrip(&p.pool));
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(resumedOn, QThread::currentThread());
}

TEST(RunOnPoolTest, HandsBackMoveOnlyResultsAndTheWorksErrors) {
  OneThreadPool p;
  auto owned = std::make_unique<int>(7);
  std::unique_ptr<int> back =
      test::waitFor(runOnPool(&p.pool, [owned = std::move(owned)]() mutable { return std::move(owned); }));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, 7);

  EXPECT_THROW(test::waitFor(runOnPool(&p.pool, []() -> int { throw std::invalid_argument("bad row"); })),
               std::invalid_argument);
  bool ran = false;
  test::waitFor(runOnPool(&p.pool, [&ran] { ran = true; }));
  EXPECT_TRUE(ran);
}

// Small trips one after another: some finish before the coroutine looks, some
// after it has suspended; each gets its own result.
TEST(RunOnPoolTest, ManyShortTripsEachGetTheirOwnResult) {
  OneThreadPool p;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(test::waitFor(runOnPool(&p.pool, [i] { return i * 3; })), i * 3) << i;
  }
}

// Work taken off the pool's queue before it ran resumes its coroutine with an
// error instead of leaving it waiting for ever.
TEST(RunOnPoolTest, WorkDroppedFromTheQueueFailsItsCoroutine) {
  OneThreadPool p;
  QSemaphore started;
  QSemaphore release;
  auto blocking = runOnPool(&p.pool, [&] {
    started.release();
    release.acquire();
    return 1;
  });
  started.acquire();
  auto queued = runOnPool(&p.pool, [] { return 2; });
  p.pool.clear();
  try {
    test::waitFor(std::move(queued), std::chrono::seconds(5));
    ADD_FAILURE() << "the dropped work gave a result";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the work was dropped before it ran");
  }
  release.release();
  EXPECT_EQ(test::waitFor(std::move(blocking)), 1);
}

}  // namespace
}  // namespace pellbrook
