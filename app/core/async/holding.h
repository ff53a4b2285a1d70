#pragma once

#include <memory>
#include <type_traits>

#include <QCoro/QCoroTask>

namespace pellbrook {

// A call on a shared service that keeps the service alive until the call has
// ended: a member coroutine holds only `this`, and whoever handed out the
// service (a provider recipe, a container that disposes it) may drop its
// reference while the call waits.
//
//   return holding(service, service->chapterTree(subjectId));
template <class T, class Owner>
QCoro::Task<T> holding(std::shared_ptr<Owner> owner, QCoro::Task<T> call) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(call);
  } else {
    T value = co_await std::move(call);
    co_return value;
  }
}

}  // namespace pellbrook
