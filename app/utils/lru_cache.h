#pragma once

#include <QHash>

#include <cstddef>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace pellbrook {

// A map kept in least-recently-used order: a read or a write makes the entry
// the most recent; after an insertion, the least recently used entries go
// while more than `capacity` remain.
template <class K, class V>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return order_.size(); }
  bool contains(const K& key) const { return index_.contains(key); }

  // The value, counted as a use.
  std::optional<V> get(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.end(), order_, it.value());
    return it.value()->second;
  }

  // The value without touching the order.
  std::optional<V> peek(const K& key) const {
    auto it = index_.constFind(key);
    if (it == index_.constEnd()) return std::nullopt;
    return it.value()->second;
  }

  void put(const K& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      it.value()->second = std::move(value);
      order_.splice(order_.end(), order_, it.value());
    } else {
      order_.emplace_back(key, std::move(value));
      index_.insert(key, std::prev(order_.end()));
    }
    while (order_.size() > capacity_) {
      index_.remove(order_.front().first);
      order_.pop_front();
    }
  }

  void remove(const K& key) {
    if (auto it = index_.find(key); it != index_.end()) {
      order_.erase(it.value());
      index_.erase(it);
    }
  }

  void clear() {
    order_.clear();
    index_.clear();
  }

  // Keys from the least to the most recently used.
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(order_.size());
    for (const auto& entry : order_) out.push_back(entry.first);
    return out;
  }

 private:
  using Entries = std::list<std::pair<K, V>>;
  std::size_t capacity_;
  Entries order_;
  QHash<K, typename Entries::iterator> index_;
};

}  // namespace pellbrook
