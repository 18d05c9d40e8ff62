#pragma once
// Work that another thread wants done on the main thread (SDK events, service completions).
#include <functional>
#include <mutex>
#include <vector>

namespace core {

class MainQueue {
 public:
  // Any thread. Wakes a window that sleeps until input.
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
    if (waker_) waker_();
  }
  // Called on the posting thread after each post; it must be safe to call from any thread.
  void setWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
  }
  // Main thread: runs everything posted so far, in order. Work posted while it runs waits for
  // the next call, so a closure that posts again cannot starve the frame.
  void drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& fn : batch) fn();
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::function<void()> waker_;
};

}  // namespace core
