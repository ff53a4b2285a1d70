#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// Watches an async provider from inside another provider's recipe and waits
// for its value: when the watched value is rebuilt, the watcher is too.
template <class T>
QCoro::Task<T> watchFuture(std::shared_ptr<state::Ref> ref, state::FutureProvider<T> provider) {
  state::AsyncValue<T> current = ref->watch(provider);
  if (current.hasData()) co_return *current.valueOrNull();
  if (current.hasError()) std::rethrow_exception(current.error());
  auto loading = state::awaitFuture(ref->container(), provider);
  T value = co_await loading;
  co_return value;
}

}  // namespace pellbrook
