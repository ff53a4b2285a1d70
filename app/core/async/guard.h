#pragma once

#include <QPointer>

#include <memory>

namespace pellbrook {

// The "still shown" check after every co_await:
//
//   auto alive = guardOf(this);
//   auto rows = co_await service->load();
//   if (!alive) co_return;   // the page closed: no redraw, no message, no navigation
//
// QCoro does not do this for us: a coroutine outlives the object that started it.
template <class T>
QPointer<T> guardOf(T* object) {
  return QPointer<T>(object);
}

// The same for objects that are not QObjects: the owner keeps the token and
// flips it off when it goes away.
class LifetimeToken {
 public:
  LifetimeToken() : alive_(std::make_shared<bool>(true)) {}
  ~LifetimeToken() { *alive_ = false; }
  LifetimeToken(const LifetimeToken&) = delete;
  LifetimeToken& operator=(const LifetimeToken&) = delete;

  class Watcher {
   public:
    explicit operator bool() const { return *alive_; }

   private:
    friend class LifetimeToken;
    explicit Watcher(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<bool> alive_;
  };

  Watcher watch() const { return Watcher(alive_); }
  void end() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace pellbrook
