#pragma once

// The provider container: the app's shared state.
//
// A provider is a constant recipe (a global `inline const` object); the container
// creates its value lazily on the first read, remembers which providers the recipe
// watched, and when one of those is invalidated or changes, disposes the value so
// the next read builds it again (at once when someone listens). Families are
// providers keyed by a value. Overrides replace a recipe (tests inject fakes, the
// bootstrap injects the loaded preferences). Disposal runs in reverse creation
// order. One container per app generation.

#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/async_value.h"

namespace pellbrook::state {

class Container;
class Ref;
class ElementBase;
template <class Kind, class Arg>
class BasicFamily;

// Thrown when a disposed container or a disposed provider's ref is used.
class DisposedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Thrown when a provider (directly or through others) watches itself.
class CircularDependencyError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Hashing of family arguments: std::hash, or a member `hash()`.
template <class T>
std::size_t hashArgument(const T& value) {
  if constexpr (requires { value.hash(); }) {
    return static_cast<std::size_t>(value.hash());
  } else if constexpr (requires { qHash(value); }) {
    return static_cast<std::size_t>(qHash(value));
  } else {
    return std::hash<T>{}(value);
  }
}

// Identity of one provider in a container: the recipe (or family) plus, for a
// family member, its argument.
struct ProviderKey {
  const void* origin = nullptr;
  std::size_t argumentHash = 0;
  std::shared_ptr<const void> argument;
  bool (*argumentEquals)(const void*, const void*) = nullptr;

  bool operator==(const ProviderKey& other) const {
    if (origin != other.origin || argumentHash != other.argumentHash) return false;
    if (!argument || !other.argument) return !argument && !other.argument;
    return argumentEquals(argument.get(), other.argument.get());
  }
};

struct ProviderKeyHash {
  std::size_t operator()(const ProviderKey& k) const {
    return std::hash<const void*>{}(k.origin) ^ (k.argumentHash * 0x9E3779B97F4A7C15ULL);
  }
};

// A replacement recipe for one provider or for every member of a family.
struct Override {
  const void* origin = nullptr;
  std::any create;  // the typed create function of the provider or family
};

// The type-erased side of a recipe.
class ProviderBase {
 public:
  virtual ~ProviderBase() = default;
  virtual ProviderKey key() const = 0;
  virtual std::unique_ptr<ElementBase> createElement(Container& container,
                                                     const Override* override) const = 0;
  const QString& name() const { return name_; }
  bool autoDispose() const { return autoDispose_; }

 protected:
  ProviderBase(QString name, bool autoDispose) : name_(std::move(name)), autoDispose_(autoDispose) {}
  QString name_;
  bool autoDispose_;
};

// A live subscription made by listen(). Closing it (or destroying it) removes
// the listener; an auto-dispose provider without listeners is then released.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { close(); }

  void close();
  bool active() const;

 private:
  friend class ElementBase;
  struct Listener;
  Subscription(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
  std::shared_ptr<Listener> listener_;
};

struct Subscription::Listener {
  ElementBase* element = nullptr;
  std::function<void()> onChange;
  std::shared_ptr<bool> containerAlive;
};

// One provider's live state in a container.
class ElementBase {
 public:
  ElementBase(Container& container, ProviderKey key, QString name, bool autoDispose);
  virtual ~ElementBase();

  const QString& name() const { return name_; }
  const ProviderKey& key() const { return key_; }
  std::uint64_t creationOrder() const { return creationOrder_; }
  bool isBuilt() const { return built_; }
  bool isBuilding() const { return building_; }
  const std::shared_ptr<Ref>& currentRef() const { return ref_; }

  // Builds the value if it is missing (first read, or after an invalidation).
  void ensureBuilt();
  // Disposes the value and everything that watched it; listened elements rebuild.
  void invalidate();
  // The value changed in place (async result, notifier state): dependents are
  // invalidated and listeners told.
  void notifyChanged();

  Subscription addListener(std::function<void()> onChange);
  void addDependent(ElementBase* dependent);

 protected:
  virtual void build(const std::shared_ptr<Ref>& ref) = 0;
  virtual void releaseValue(bool deferDestruction) = 0;
  Container& container_;

 private:
  friend class Container;
  friend class Ref;
  friend class Subscription;

  void markStale(std::vector<ElementBase*>& toRebuild);
  void disposeValue(bool deferDestruction);
  void detachDependencies();
  void removeListener(Subscription::Listener* listener);
  void callListeners();
  bool hasListeners() const { return !listeners_.empty(); }
  bool unused() const { return listeners_.empty() && dependents_.empty(); }

  ProviderKey key_;
  QString name_;
  bool autoDispose_;
  std::uint64_t creationOrder_;
  bool built_ = false;
  bool building_ = false;
  std::shared_ptr<Ref> ref_;
  std::vector<ElementBase*> dependencies_;
  std::vector<ElementBase*> dependents_;
  std::vector<std::shared_ptr<Subscription::Listener>> listeners_;
};

// What a recipe receives: watch, read and listen to other providers, register
// disposal work, invalidate. A Ref stays valid after its provider is disposed
// (coroutines may hold it), but then every call throws DisposedError.
class Ref : public std::enable_shared_from_this<Ref> {
 public:
  explicit Ref(ElementBase* element, Container& container)
      : element_(element), container_(&container) {}

  template <class P>
  auto watch(const P& provider);
  template <class P>
  auto read(const P& provider);
  template <class P, class F>
  void listen(const P& provider, F&& onChange);
  template <class P>
  void invalidate(const P& provider);

  void onDispose(std::function<void()> callback);
  // Disposes this provider's value; the next read (or a listener) builds it anew.
  void invalidateSelf();
  bool mounted() const { return element_ != nullptr; }
  Container& container();
  // For objects (notifiers) that keep the ref beyond their construction.
  std::shared_ptr<Ref> shared() { return shared_from_this(); }

 private:
  friend class ElementBase;
  friend class Container;
  void checkMounted() const;
  void runDisposeCallbacks();

  ElementBase* element_;
  Container* container_;
  std::vector<std::function<void()>> disposeCallbacks_;
  std::vector<Subscription> subscriptions_;
};

class Container {
 public:
  explicit Container(std::vector<Override> overrides = {});
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // The provider's value (built on first use).
  template <class P>
  auto read(const P& provider) {
    return P::valueOf(element(provider));
  }

  // Calls onChange(value) each time the provider's value changes (and at once
  // with fireImmediately). Keep the subscription as long as you listen.
  template <class P, class F>
  [[nodiscard]] Subscription listen(const P& provider, F&& onChange, bool fireImmediately = false) {
    auto& e = element(provider);
    e.ensureBuilt();
    auto* typed = &e;
    auto callback = std::make_shared<std::decay_t<F>>(std::forward<F>(onChange));
    auto sub = e.addListener([typed, callback] { (*callback)(P::valueOf(*typed)); });
    if (fireImmediately) (*callback)(P::valueOf(e));
    return sub;
  }

  template <class P>
  void invalidate(const P& provider) {
    if (auto* e = find(provider.key())) e->invalidate();
  }

  // Every member of the family that has a value here, whatever its argument.
  template <class Kind, class Arg>
  void invalidateFamily(const BasicFamily<Kind, Arg>& family) {
    invalidateOrigin(&family);
  }

  template <class P>
  auto refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  template <class P>
  bool exists(const P& provider) const {
    return elements_.find(provider.key()) != elements_.end();
  }

  // Disposes every value in reverse creation order. Reading afterwards throws.
  void dispose();
  bool isDisposed() const { return disposed_; }
  std::size_t elementCount() const { return elements_.size(); }

  // Watchdog for the state of async work: true until dispose().
  std::shared_ptr<bool> aliveFlag() const { return alive_; }

  template <class P>
  typename P::Element& element(const P& provider) {
    return static_cast<typename P::Element&>(elementFor(provider));
  }

 private:
  friend class ElementBase;
  friend class Ref;

  ElementBase& elementFor(const ProviderBase& provider);
  ElementBase* find(const ProviderKey& key) const;
  void invalidateOrigin(const void* origin);
  // Rebuilds the listened elements among `stale` (dependencies first) and tells
  // their listeners; the others rebuild on their next read.
  void rebuildAndNotify(std::vector<ElementBase*> stale, ElementBase* changedInPlace);
  void scheduleAutoDisposeCheck(ElementBase* element);
  void removeElement(ElementBase* element);
  std::uint64_t nextCreationOrder() { return ++creationCounter_; }

  std::unordered_map<ProviderKey, std::unique_ptr<ElementBase>, ProviderKeyHash> elements_;
  std::unordered_map<const void*, Override> overrides_;
  std::uint64_t creationCounter_ = 0;
  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---------------------------------------------------------------------------
// Ref templates

template <class P>
auto Ref::watch(const P& provider) {
  checkMounted();
  auto& e = container_->element(provider);
  e.ensureBuilt();
  e.addDependent(element_);
  return P::valueOf(e);
}

template <class P>
auto Ref::read(const P& provider) {
  checkMounted();
  return container_->read(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F&& onChange) {
  checkMounted();
  subscriptions_.push_back(container_->listen(provider, std::forward<F>(onChange)));
}

template <class P>
void Ref::invalidate(const P& provider) {
  checkMounted();
  container_->invalidate(provider);
}

}  // namespace pellbrook::state
