/*
 * Builds provider values on demand, records which depend on which, and disposes of or rebuilds
 * them when something changes. A change goes through markStale(), which disposes of dependent
 * values down the graph, and then rebuildAndNotify(), which rebuilds what is listened to before it
 * calls the listeners. Callbacks can remove elements along the way, so rebuildAndNotify() and the
 * deferred tasks hold keys and look elements up again. The deferred tasks run from the
 * application's event loop and test the shared alive flag before they touch the container.
 */
#include "core/state/container.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include "utils/log_utils.h"

namespace pellbrook::state {

// ---------------------------------------------------------------------------
// Subscription

Subscription::Subscription(Subscription&& other) noexcept : listener_(std::move(other.listener_)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Without this the old listener would stay registered with its element, with no handle left to
    // close it.
    close();
    listener_ = std::move(other.listener_);
  }
  return *this;
}

// The handle is emptied first, so a second call does nothing. The element is only touched while
// the container's alive flag is still true.
void Subscription::close() {
  if (!listener_) return;
  auto listener = std::move(listener_);
  listener_.reset();
  if (listener->element && listener->containerAlive && *listener->containerAlive) {
    listener->element->removeListener(listener.get());
  }
}

bool Subscription::active() const {
  return listener_ && listener_->element && listener_->containerAlive && *listener_->containerAlive;
}

// ---------------------------------------------------------------------------
// Ref

Container& Ref::container() {
  checkMounted();
  return *container_;
}

// runDisposeCallbacks() clears element_, so a ref kept past the disposal of its value throws here,
// even if the provider was built again: each build gets a new ref.
void Ref::checkMounted() const {
  if (!element_) throw DisposedError("a disposed provider's ref was used");
}

void Ref::onDispose(std::function<void()> callback) {
  checkMounted();
  disposeCallbacks_.push_back(std::move(callback));
}

void Ref::invalidateSelf() {
  checkMounted();
  // Deferred: the caller is usually running inside the value being disposed.
  auto alive = container_->aliveFlag();
  auto key = element_->key();
  Container* container = container_;
  QTimer::singleShot(0, QCoreApplication::instance(), [alive, key, container] {
    if (!*alive) return;
    if (auto* e = container->find(key)) e->invalidate();
  });
}

// Runs the callbacks last registered first; one that throws a std::exception is logged and the
// rest still run. element_ is cleared at the end, so the callbacks can still use the ref.
void Ref::runDisposeCallbacks() {
  auto callbacks = std::move(disposeCallbacks_);
  disposeCallbacks_.clear();
  for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
    try {
      (*it)();
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ [Provider] 释放回调失败: ") + QString::fromUtf8(e.what()));
    }
  }
  subscriptions_.clear();
  element_ = nullptr;
}

// ---------------------------------------------------------------------------
// ElementBase

ElementBase::ElementBase(Container& container, ProviderKey key, QString name, bool autoDispose)
    : container_(container),
      key_(std::move(key)),
      name_(std::move(name)),
      autoDispose_(autoDispose),
      creationOrder_(0) {}

ElementBase::~ElementBase() {
  for (auto& listener : listeners_) listener->element = nullptr;
}

void ElementBase::ensureBuilt() {
  if (built_) return;
  // If A's build reads B and B's build reads A, the second call on A lands here instead of
  // recursing without end.
  if (building_) {
    throw CircularDependencyError("provider depends on itself: " + name_.toStdString());
  }
  building_ = true;
  ref_ = std::make_shared<Ref>(this, container_);
  try {
    build(ref_);
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
  built_ = true;
  // Taken after the build, so what was built during it has a lower number: if A reads B, B is
  // numbered before A. The sorts in rebuildAndNotify() and dispose() rely on this.
  creationOrder_ = container_.nextCreationOrder();
}

void ElementBase::addDependent(ElementBase* dependent) {
  if (!dependent || dependent == this) return;
  if (std::find(dependents_.begin(), dependents_.end(), dependent) == dependents_.end()) {
    dependents_.push_back(dependent);
  }
  auto& deps = dependent->dependencies_;
  if (std::find(deps.begin(), deps.end(), this) == deps.end()) deps.push_back(this);
}

Subscription ElementBase::addListener(std::function<void()> onChange) {
  auto listener = std::make_shared<Subscription::Listener>();
  listener->element = this;
  listener->onChange = std::move(onChange);
  listener->containerAlive = container_.aliveFlag();
  listeners_.push_back(listener);
  return Subscription(listener);
}

void ElementBase::removeListener(Subscription::Listener* listener) {
  // Cleared before the erase, as callListeners() may be walking a copy of the list and skips
  // listeners without an element.
  listener->element = nullptr;
  std::erase_if(listeners_, [listener](const auto& l) { return l.get() == listener; });
  if (autoDispose_ && unused()) container_.scheduleAutoDisposeCheck(this);
}

void ElementBase::detachDependencies() {
  auto deps = std::move(dependencies_);
  dependencies_.clear();
  for (ElementBase* dep : deps) {
    std::erase(dep->dependents_, this);
    // The check runs on a later event loop turn, so a dependency that a rebuild picks up again
    // before then is kept.
    if (dep->autoDispose_ && dep->unused()) container_.scheduleAutoDisposeCheck(dep);
  }
}

void ElementBase::disposeValue(bool deferDestruction) {
  if (ref_) {
    auto ref = std::move(ref_);
    ref_.reset();
    ref->runDisposeCallbacks();
  }
  releaseValue(deferDestruction);
  built_ = false;
  detachDependencies();
}

// Where D reads B and C, and both read A, D is disposed of through B, which also takes it off C's
// list, so it is listed once. An unbuilt element ends the recursion.
void ElementBase::markStale(std::vector<ElementBase*>& stale) {
  if (!built_) return;
  disposeValue(true);
  stale.push_back(this);
  auto dependents = std::move(dependents_);
  dependents_.clear();
  for (ElementBase* d : dependents) {
    std::erase(d->dependencies_, this);
    d->markStale(stale);
  }
}

void ElementBase::callListeners() {
  // Copy: a listener may close its own or another subscription.
  auto listeners = listeners_;
  for (const auto& l : listeners) {
    if (!l->element) continue;
    try {
      l->onChange();
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ [Provider] 监听回调失败 (%1): %2")
                        .arg(name_, QString::fromUtf8(e.what())));
    }
    if (container_.isDisposed()) return;
  }
}

void ElementBase::invalidate() {
  std::vector<ElementBase*> stale;
  markStale(stale);
  container_.rebuildAndNotify(std::move(stale), nullptr);
}

void ElementBase::notifyChanged() {
  if (building_) return;  // the value is being set during its own build
  // The new value is already in place, so this element stays built and only what depends on it
  // goes stale.
  std::vector<ElementBase*> stale;
  auto dependents = std::move(dependents_);
  dependents_.clear();
  for (ElementBase* d : dependents) {
    std::erase(d->dependencies_, this);
    d->markStale(stale);
  }
  container_.rebuildAndNotify(std::move(stale), this);
}

// ---------------------------------------------------------------------------
// Container

Container::Container(std::vector<Override> overrides) {
  for (auto& o : overrides) overrides_[o.origin] = std::move(o);
}

Container::~Container() { dispose(); }

ElementBase& Container::elementFor(const ProviderBase& provider) {
  if (disposed_) throw DisposedError("the provider container has been disposed");
  ProviderKey key = provider.key();
  if (auto it = elements_.find(key); it != elements_.end()) return *it->second;
  // Looked up by origin alone, so one override serves every key with that origin.
  const auto ov = overrides_.find(key.origin);
  auto element = provider.createElement(*this, ov == overrides_.end() ? nullptr : &ov->second);
  ElementBase* raw = element.get();
  elements_.emplace(std::move(key), std::move(element));
  if (provider.autoDispose()) scheduleAutoDisposeCheck(raw);
  return *raw;
}

ElementBase* Container::find(const ProviderKey& key) const {
  if (disposed_) return nullptr;
  auto it = elements_.find(key);
  return it == elements_.end() ? nullptr : it->second.get();
}

void Container::invalidateOrigin(const void* origin) {
  std::vector<ProviderKey> keys;
  for (const auto& [key, element] : elements_) {
    if (key.origin == origin) keys.push_back(key);
  }
  // An invalidation may remove other elements: each is looked up again.
  for (const auto& key : keys) {
    if (ElementBase* e = find(key)) e->invalidate();
  }
}

void Container::rebuildAndNotify(std::vector<ElementBase*> stale, ElementBase* changedInPlace) {
  // Dependencies come first. If B and C read A and D reads both, markStale() may list A, B, D, C
  // with orders 1, 2, 4, 3; sorted, C is rebuilt before D.
  std::sort(stale.begin(), stale.end(),
            [](ElementBase* a, ElementBase* b) { return a->creationOrder() < b->creationOrder(); });
  std::vector<ProviderKey> keys;
  keys.reserve(stale.size() + 1);
  if (changedInPlace) keys.push_back(changedInPlace->key());
  for (ElementBase* e : stale) keys.push_back(e->key());

  // Listeners may close subscriptions or even dispose the container, so every
  // element is looked up again by key before it is touched.
  for (const auto& key : keys) {
    ElementBase* e = find(key);
    if (!e || !e->hasListeners()) continue;
    try {
      e->ensureBuilt();
    } catch (const std::exception& ex) {
      LogUtils::log(QStringLiteral("⚠️ [Provider] 重建失败 (%1): %2")
                        .arg(e->name(), QString::fromUtf8(ex.what())));
    }
  }
  // A second pass, so that listeners run only after the rebuilds and do not see a mix of old and
  // new values. An element whose rebuild failed is still unbuilt and is skipped.
  for (const auto& key : keys) {
    ElementBase* e = find(key);
    if (!e || !e->isBuilt()) continue;
    e->callListeners();
  }
}

void Container::scheduleAutoDisposeCheck(ElementBase* element) {
  if (disposed_) return;
  auto alive = alive_;
  ProviderKey key = element->key();
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive, key] {
    if (!*alive) return;
    ElementBase* e = find(key);
    // Tested again, as the element may have gained a user since the check was scheduled.
    if (e && e->autoDispose_ && e->unused()) removeElement(e);
  });
}

void Container::removeElement(ElementBase* element) {
  // Takes the element off its dependencies' lists before it is destroyed and schedules checks for
  // auto-dispose ones left unused, so a chain of them goes one link per turn.
  element->disposeValue(false);
  elements_.erase(element->key());
}

void Container::dispose() {
  if (disposed_) return;
  std::vector<ElementBase*> order;
  order.reserve(elements_.size());
  for (auto& [key, element] : elements_) order.push_back(element.get());
  // Newest first, so a value is disposed of before the ones it was built from: orders 1, 2 and 3
  // go as 3, 2, 1.
  std::sort(order.begin(), order.end(), [](ElementBase* a, ElementBase* b) {
    // Never-built elements have order 0 and go last (they hold nothing).
    return a->creationOrder() > b->creationOrder();
  });
  for (ElementBase* e : order) {
    if (e->ref_) {
      auto ref = std::move(e->ref_);
      ref->runDisposeCallbacks();
    }
    e->releaseValue(false);
    e->built_ = false;
    e->dependencies_.clear();
    e->dependents_.clear();
  }
  // Set only after the callbacks, which can look up providers until then, but before the elements
  // are destroyed, so that a subscription closed during the clearing leaves its element alone.
  disposed_ = true;
  *alive_ = false;
  elements_.clear();
}

}  // namespace pellbrook::state
