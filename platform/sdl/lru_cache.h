#pragma once
// A bounded map that forgets the entry used least recently once it is full: more entries than
// its capacity, or (when a budget is given) more cost than its budget. The renderer keeps its
// textures in these so a long run (1000 portraits, many texts) holds only what it shows.
//
// Rounds: once the owner calls nextRound() (the renderer does, once a frame), what was used in
// the current round is never forgotten, even over the bounds. A frame that needs more than the
// budget then costs memory for that frame instead of loading the same textures again and again
// within it; the excess goes once a round has passed without it. A cache that never starts a
// round keeps its bounds exactly.
#include <cstddef>
#include <cstdint>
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
    it->second->round = round_;
    return &it->second->value;
  }

  // Stores (or replaces) the value of key, forgetting the oldest entries while over the bounds.
  // The entry just stored stays, even when its cost alone is over the budget.
  Value& put(const Key& key, Value value, std::size_t cost = 0) {
    if (auto it = index_.find(key); it != index_.end()) {
      cost_ -= it->second->cost;
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.push_front({key, std::move(value), cost, round_});
    index_.emplace(key, entries_.begin());
    cost_ += cost;
    trim();
    return entries_.front().value;
  }

  // A new round begins. First the cache is trimmed to its bounds, sparing what the round now
  // ending used (the frame on screen); from here on only what the new round uses is spared.
  void nextRound() {
    trim();
    ++round_;
  }

  // A new budget (0: none); entries over it go at once, those used in this round excepted.
  void setBudget(std::size_t budget) {
    budget_ = budget;
    trim();
  }

  void clear() {
    index_.clear();
    entries_.clear();
    cost_ = 0;
  }
  std::size_t cost() const { return cost_; }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t budget() const { return budget_; }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t cost;
    std::uint64_t round;
  };

  bool over() const { return entries_.size() > capacity_ || (budget_ && cost_ > budget_); }
  // Entries are in order of last use, so once the oldest was used this round, all were.
  bool oldestInUse() const { return round_ != 0 && entries_.back().round == round_; }

  void trim() {
    while (entries_.size() > 1 && over() && !oldestInUse()) {
      cost_ -= entries_.back().cost;
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
  }

  std::size_t capacity_;
  std::size_t budget_;
  std::size_t cost_ = 0;
  std::uint64_t round_ = 0;  // 0: no rounds, the bounds are exact
  std::list<Entry> entries_;
  std::unordered_map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace platform_sdl
