#pragma once

// The benchmarks time the app's coroutines from plain functions: they wait for
// a task as the tests do, with a limit that a large generated bank never meets.

#include <chrono>

#include <QCoro/QCoroTask>

#include "../tests/support/wait.h"

namespace bench_support {

template <class T>
T wait(QCoro::Task<T> task) {
  return pellbrook::test::waitFor(std::move(task), std::chrono::minutes(10));
}

}  // namespace bench_support
