#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// Waits for an async provider's value from inside another provider's recipe
// and watches it from then on: when the watched value is rebuilt (or computed
// again after a failure), the watcher is too. Its first value does not compute
// the watcher again, as watching it while it loads would (and so send the
// watcher's requests twice).
template <class T>
QCoro::Task<T> watchFuture(std::shared_ptr<state::Ref> ref, state::FutureProvider<T> provider) {
  auto waiting = state::awaitFuture(ref->container(), provider);
  std::exception_ptr failure;
  std::optional<T> value;
  try {
    value = co_await waiting;
  } catch (...) {
    failure = std::current_exception();
  }
  if (ref->mounted()) ref->watch(provider);
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*value);
}

}  // namespace pellbrook
