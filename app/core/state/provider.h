#pragma once

// Typed providers over the container:
//   Provider<T>            a value built by `T create(Ref&)`; read gives T
//   FutureProvider<T>      `QCoro::Task<T> create(Ref&)`; read gives AsyncValue<T>,
//                          container.future(p) awaits the result
//   NotifierProvider<N>    `std::shared_ptr<N> create(Ref&)` where N is a QObject with
//                          a `changed()` signal; read gives the notifier, and whoever
//                          watched it rebuilds when it signals a change
// and their families (ProviderFamily<T, Arg>, ...), whose members are keyed by an
// argument with == and a hash. Any of them can be auto-disposed: released once
// nothing listens to or watches it.
//
//   inline const Provider<std::shared_ptr<QuestionService>> questionServiceProvider(
//       [](Ref& ref) { return std::make_shared<QuestionService>(ref.watch(databaseProvider)); },
//       "questionServiceProvider");

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <coroutine>

#include "core/state/container.h"

namespace pellbrook::state {

namespace detail {

// Coroutines waiting for an async provider's next result.
class Completion {
 public:
  void add(std::coroutine_handle<> h) { waiters_.push_back(h); }
  // Resumes every waiter from the event loop, never from inside the caller.
  void resumeAll() {
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto h : waiters) {
      if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [h] { h.resume(); }, Qt::QueuedConnection);
      } else {
        h.resume();
      }
    }
  }
  ~Completion() { resumeAll(); }

 private:
  std::vector<std::coroutine_handle<>> waiters_;
};

struct CompletionAwaiter {
  std::shared_ptr<Completion> completion;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { completion->add(h); }
  void await_resume() const noexcept {}
};

// --- elements ---------------------------------------------------------------

template <class T>
class ValueElement : public ElementBase {
 public:
  using Create = std::function<T(Ref&)>;
  ValueElement(Container& c, ProviderKey key, QString name, bool autoDispose, Create create)
      : ElementBase(c, std::move(key), std::move(name), autoDispose), create_(std::move(create)) {}

  T get() {
    ensureBuilt();
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }

 protected:
  void build(const std::shared_ptr<Ref>& ref) override {
    try {
      value_.emplace(create_(*ref));
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  void releaseValue(bool) override {
    value_.reset();
    error_ = nullptr;
  }

 private:
  Create create_;
  std::optional<T> value_;
  std::exception_ptr error_;
};

template <class T>
class FutureElement : public ElementBase {
 public:
  using Create = std::function<QCoro::Task<T>(Ref&)>;
  FutureElement(Container& c, ProviderKey key, QString name, bool autoDispose, Create create)
      : ElementBase(c, std::move(key), std::move(name), autoDispose),
        create_(std::move(create)),
        value_(AsyncValue<T>::loading()) {}

  AsyncValue<T> get() {
    ensureBuilt();
    return value_;
  }
  std::shared_ptr<Completion> completion() const { return completion_; }

 protected:
  void build(const std::shared_ptr<Ref>& ref) override {
    value_ = AsyncValue<T>::loading();
    completion_ = std::make_shared<Completion>();
    QCoro::Task<T> task;
    try {
      task = create_(*ref);
    } catch (...) {
      value_ = AsyncValue<T>::error(std::current_exception());
      completion_->resumeAll();
      return;
    }
    drive(std::move(task), this, ref, completion_);
  }
  void releaseValue(bool) override {
    value_ = AsyncValue<T>::loading();
    if (completion_) completion_->resumeAll();
  }

 private:
  // Waits for the recipe's task and stores its result, unless the value was
  // disposed meanwhile (its ref is then unmounted and the result is dropped).
  static QCoro::Task<> drive(QCoro::Task<T> task, FutureElement* self, std::shared_ptr<Ref> ref,
                             std::shared_ptr<Completion> completion) {
    std::optional<AsyncValue<T>> result;
    try {
      // Named locals, not temporaries, around co_await: g++ 12 destroys some
      // temporaries of a co_await expression twice.
      T value = co_await std::move(task);
      result.emplace(AsyncValue<T>::data(std::move(value)));
    } catch (...) {
      result = AsyncValue<T>::error(std::current_exception());
    }
    if (!ref->mounted()) co_return;
    self->value_ = std::move(*result);
    completion->resumeAll();
    self->notifyChanged();
  }

  Create create_;
  AsyncValue<T> value_;
  std::shared_ptr<Completion> completion_;
};

template <class N>
class NotifierElement : public ElementBase {
 public:
  using Create = std::function<std::shared_ptr<N>(Ref&)>;
  NotifierElement(Container& c, ProviderKey key, QString name, bool autoDispose, Create create)
      : ElementBase(c, std::move(key), std::move(name), autoDispose), create_(std::move(create)) {}

  std::shared_ptr<N> get() {
    ensureBuilt();
    if (error_) std::rethrow_exception(error_);
    return notifier_;
  }

 protected:
  void build(const std::shared_ptr<Ref>& ref) override {
    try {
      notifier_ = create_(*ref);
    } catch (...) {
      error_ = std::current_exception();
      return;
    }
    connection_ = QObject::connect(notifier_.get(), &N::changed, notifier_.get(),
                                   [this] { notifyChanged(); });
  }
  void releaseValue(bool deferDestruction) override {
    QObject::disconnect(connection_);
    error_ = nullptr;
    if (!notifier_) return;
    // A notifier may be disposed from inside one of its own methods; its
    // destruction then waits for the event loop.
    if (deferDestruction && QCoreApplication::instance()) {
      QTimer::singleShot(0, QCoreApplication::instance(), [n = std::move(notifier_)] {});
    }
    notifier_.reset();
  }

 private:
  Create create_;
  std::shared_ptr<N> notifier_;
  std::exception_ptr error_;
  QMetaObject::Connection connection_;
};

// --- kinds --------------------------------------------------------------------

template <class T>
struct ValueKind {
  using Element = ValueElement<T>;
  using Result = T;
  using DataType = T;
  static T valueOf(Element& e) { return e.get(); }
};

template <class T>
struct FutureKind {
  using Element = FutureElement<T>;
  using Result = QCoro::Task<T>;
  using DataType = T;
  static AsyncValue<T> valueOf(Element& e) { return e.get(); }
};

template <class N>
struct NotifierKind {
  using Element = NotifierElement<N>;
  using Result = std::shared_ptr<N>;
  using DataType = std::shared_ptr<N>;
  static std::shared_ptr<N> valueOf(Element& e) { return e.get(); }
};

template <class A>
bool argumentsEqual(const void* a, const void* b) {
  return *static_cast<const A*>(a) == *static_cast<const A*>(b);
}

}  // namespace detail

// A recipe of one kind. Copies keep the identity of the original (its origin),
// so a recipe may be passed by value.
template <class Kind>
class BasicProvider : public ProviderBase {
 public:
  using Element = typename Kind::Element;
  using DataType = typename Kind::DataType;
  using Create = std::function<typename Kind::Result(Ref&)>;

  explicit BasicProvider(Create create, QString name = {}, bool autoDispose = false)
      : ProviderBase(std::move(name), autoDispose), create_(std::move(create)) {
    key_.origin = this;
  }
  BasicProvider(const BasicProvider&) = default;

  ProviderKey key() const override { return key_; }

  std::unique_ptr<ElementBase> createElement(Container& c, const Override* ov) const override {
    Create create = create_;
    if (ov) create = bindOverride_ ? bindOverride_(ov->create) : std::any_cast<Create>(ov->create);
    return std::make_unique<Element>(c, key_, name_, autoDispose_, std::move(create));
  }

  // Replaces the recipe in a container.
  Override overrideWith(Create create) const { return Override{key_.origin, std::move(create)}; }

  static auto valueOf(Element& e) { return Kind::valueOf(e); }

 private:
  template <class K, class A>
  friend class BasicFamily;
  BasicProvider(Create create, QString name, bool autoDispose, ProviderKey key,
                std::function<Create(const std::any&)> bindOverride)
      : ProviderBase(std::move(name), autoDispose),
        create_(std::move(create)),
        key_(std::move(key)),
        bindOverride_(std::move(bindOverride)) {}

  Create create_;
  ProviderKey key_;
  std::function<Create(const std::any&)> bindOverride_;
};

// A family of recipes keyed by an argument.
template <class Kind, class Arg>
class BasicFamily {
 public:
  using Member = BasicProvider<Kind>;
  using Create = std::function<typename Kind::Result(Ref&, const Arg&)>;

  explicit BasicFamily(Create create, QString name = {}, bool autoDispose = false)
      : create_(std::move(create)), name_(std::move(name)), autoDispose_(autoDispose) {}
  BasicFamily(const BasicFamily&) = delete;
  BasicFamily& operator=(const BasicFamily&) = delete;

  Member operator()(const Arg& arg) const {
    auto shared = std::make_shared<const Arg>(arg);
    ProviderKey key{this, hashArgument(arg), shared, &detail::argumentsEqual<Arg>};
    auto create = create_;
    auto bound = [create, shared](Ref& ref) { return create(ref, *shared); };
    auto bindOverride = [shared](const std::any& any) -> typename Member::Create {
      auto familyCreate = std::any_cast<Create>(any);
      return [familyCreate, shared](Ref& ref) { return familyCreate(ref, *shared); };
    };
    return Member(bound, name_, autoDispose_, std::move(key), bindOverride);
  }

  // Replaces the recipe of every member in a container.
  Override overrideWith(Create create) const { return Override{this, std::move(create)}; }

 private:
  Create create_;
  QString name_;
  bool autoDispose_;
};

template <class T>
using Provider = BasicProvider<detail::ValueKind<T>>;
template <class T>
using FutureProvider = BasicProvider<detail::FutureKind<T>>;
template <class N>
using NotifierProvider = BasicProvider<detail::NotifierKind<N>>;

template <class T, class Arg>
using ProviderFamily = BasicFamily<detail::ValueKind<T>, Arg>;
template <class T, class Arg>
using FutureProviderFamily = BasicFamily<detail::FutureKind<T>, Arg>;
template <class N, class Arg>
using NotifierProviderFamily = BasicFamily<detail::NotifierKind<N>, Arg>;

// A provider whose value is always supplied by an override (the bootstrap's
// preferences, for instance); reading it without one is a programming error.
template <class T>
Provider<T> overrideOnlyProvider(const char* name) {
  return Provider<T>(
      [name](Ref&) -> T {
        throw std::logic_error(std::string(name) + " must be overridden in the container");
      },
      QString::fromUtf8(name));
}

// Shorthand for overriding with a fixed value.
template <class Kind>
Override overrideWithValue(const BasicProvider<Kind>& provider, typename Kind::DataType value) {
  if constexpr (std::is_same_v<Kind, detail::FutureKind<typename Kind::DataType>>) {
    return provider.overrideWith([value](Ref&) -> QCoro::Task<typename Kind::DataType> {
      co_return value;
    });
  } else {
    return provider.overrideWith([value](Ref&) { return value; });
  }
}

// Awaits an async provider's result (waiting while it loads or reloads).
template <class T>
QCoro::Task<T> awaitFuture(Container& container, FutureProvider<T> provider) {
  auto alive = container.aliveFlag();
  while (true) {
    if (!*alive) throw DisposedError("the provider container has been disposed");
    auto& element = container.element(provider);
    AsyncValue<T> value = element.get();
    if (value.hasData()) co_return *value.valueOrNull();
    if (value.hasError()) std::rethrow_exception(value.error());
    detail::CompletionAwaiter awaiter{element.completion()};
    co_await awaiter;
  }
}

}  // namespace pellbrook::state
