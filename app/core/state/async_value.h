#pragma once

#include <exception>
#include <optional>
#include <utility>

#include "core/errors/app_error.h"

namespace pellbrook::state {

// The value of an asynchronous provider: loading, data or error. While a
// provider reloads, the last data stays readable through valueOrNull().
template <class T>
class AsyncValue {
 public:
  enum class Status { Loading, Data, Error };

  static AsyncValue loading(std::optional<T> previous = std::nullopt) {
    AsyncValue v;
    v.status_ = Status::Loading;
    v.value_ = std::move(previous);
    return v;
  }
  static AsyncValue data(T value) {
    AsyncValue v;
    v.status_ = Status::Data;
    v.value_ = std::move(value);
    return v;
  }
  static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt) {
    AsyncValue v;
    v.status_ = Status::Error;
    v.error_ = std::move(error);
    v.value_ = std::move(previous);
    return v;
  }

  Status status() const { return status_; }
  bool isLoading() const { return status_ == Status::Loading; }
  bool hasData() const { return status_ == Status::Data; }
  bool hasError() const { return status_ == Status::Error; }

  // The data; throws the error while in error, std::logic_error while loading.
  const T& value() const {
    if (status_ == Status::Error) std::rethrow_exception(error_);
    if (status_ == Status::Loading) throw std::logic_error("AsyncValue is still loading");
    return *value_;
  }
  // The data, or during loading/error the last data if any.
  const std::optional<T>& valueOrNull() const { return value_; }
  const std::exception_ptr& error() const { return error_; }
  QString errorText() const { return pellbrook::errorText(error_); }

  template <class OnData, class OnError, class OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    switch (status_) {
      case Status::Data: return onData(*value_);
      case Status::Error: return onError(error_);
      case Status::Loading: break;
    }
    return onLoading();
  }

 private:
  AsyncValue() = default;
  Status status_ = Status::Loading;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace pellbrook::state
