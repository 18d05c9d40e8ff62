#pragma once
// A bounded map that forgets the entry used least recently once it is full: more entries than
// its capacity, or (when a budget is given) more cost than its budget. The renderer keeps its
// textures in these so a long run (1000 portraits, many texts) holds only what it shows.
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace platform_sdl {

template <class Key, class Value>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity, std::size_t budget = 0)
      : capacity_(capacity < 1 ? 1 : capacity), budget_(budget) {}

  // The value of key, now the most recently used; nullptr when absent.
  Value* find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->value;
  }

  // Stores (or replaces) the value of key, forgetting the oldest entry when over capacity.
  // The entry just stored stays, even when its cost alone is over the budget.
  Value& put(const Key& key, Value value, std::size_t cost = 0) {
    if (auto it = index_.find(key); it != index_.end()) {
      cost_ -= it->second->cost;
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.push_front({key, std::move(value), cost});
    index_.emplace(key, entries_.begin());
    cost_ += cost;
    while (entries_.size() > capacity_ || (budget_ && cost_ > budget_ && entries_.size() > 1)) {
      cost_ -= entries_.back().cost;
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
    return entries_.front().value;
  }

  void clear() {
    index_.clear();
    entries_.clear();
    cost_ = 0;
  }
  std::size_t cost() const { return cost_; }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t cost;
  };
  std::size_t capacity_;
  std::size_t budget_;
  std::size_t cost_ = 0;
  std::list<Entry> entries_;
  std::unordered_map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace platform_sdl
