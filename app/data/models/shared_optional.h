#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

#include <optional>
#include <utility>

namespace pellbrook {

// A value or none, read like std::optional but one pointer wide: copies share
// the value, which never changes once made. For the fields that most of a
// large set's records leave empty, where an empty std::optional would still
// take the whole value's room in every record.
template <class T>
class SharedOptional {
 public:
  SharedOptional() = default;
  SharedOptional(std::nullopt_t) {}
  SharedOptional(T value) : d_(new Holder(std::move(value))) {}
  SharedOptional(const std::optional<T>& value) {
    if (value) d_ = new Holder(*value);
  }

  bool has_value() const { return bool(d_); }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return d_->value; }
  const T* operator->() const { return &d_->value; }
  const T& value() const { return d_->value; }
  T value_or(T other) const { return d_ ? d_->value : std::move(other); }
  std::optional<T> toOptional() const { return d_ ? std::optional<T>(d_->value) : std::nullopt; }
  void reset() { d_.reset(); }

  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    return a.has_value() == b.has_value() && (!a || a.d_ == b.d_ || *a == *b);
  }
  friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const SharedOptional& a, const T& b) { return a && *a == b; }

 private:
  struct Holder : QSharedData {
    explicit Holder(T v) : value(std::move(v)) {}
    T value;
  };
  QExplicitlySharedDataPointer<Holder> d_;
};

}  // namespace pellbrook
