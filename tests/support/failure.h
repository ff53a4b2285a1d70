#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "core/errors/app_error.h"
#include "support/wait.h"

namespace pellbrook::test {

// The message of the AppError `task` fails with, or "" when it succeeds; any
// other failure reaches the test as it is.
template <class T>
QString failureOf(QCoro::Task<T> task) {
  try {
    test::waitFor(std::move(task));
  } catch (const AppError& e) {
    return e.message();
  }
  return {};
}

}  // namespace pellbrook::test
