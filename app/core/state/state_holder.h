#pragma once

#include <QObject>

#include <utility>

namespace pellbrook::state {

// The changed() signal of StateHolder (a class template cannot declare signals).
class StateHolderBase : public QObject {
  Q_OBJECT
 signals:
  void changed();
};

// One plain value that any code may set, for a NotifierProvider: the choices a
// user makes on a page that must outlive the page. Setting an equal value tells
// no one.
template <class T>
class StateHolder : public StateHolderBase {
 public:
  explicit StateHolder(T initial = T{}) : state_(std::move(initial)) {}
  const T& state() const { return state_; }
  void set(T value) {
    if (value == state_) return;
    state_ = std::move(value);
    emit changed();
  }

 private:
  T state_;
};

}  // namespace pellbrook::state
