/*
 * Runs queued functions on one thread, from a heap ordered by due time. post adds a task under
 * mutex_ and wakes loop, which takes the front task and releases the mutex while it runs, so a
 * task may itself post more work. runAndWait and waitIdle block their caller until loop has made
 * progress.
 */
#include "platform/local/worker.h"

#include <algorithm>
#include <future>
#include <stdexcept>

namespace platform_local {
namespace {

// std::push_heap keeps the largest on top: "larger" here is the one due later.
bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

}  // namespace

Worker::Worker() : thread_([this] { loop(); }) {}

Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void Worker::post(std::function<void()> fn, Clock::duration delay) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back({Clock::now() + delay, nextOrder_++, std::move(fn)});
    std::push_heap(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return later(a, b); });
  }
  wake_.notify_all();
}

void Worker::runAndWait(std::function<void()> fn) {
  // Waiting here on the worker would block the one thread that can run fn.
  if (onWorkerThread()) throw std::logic_error("Worker::runAndWait called on the worker itself");
  std::promise<void> ran;
  std::future<void> done = ran.get_future();
  post([&] {
    fn();
    ran.set_value();
  });
  done.wait();
}

void Worker::waitIdle() {
  if (onWorkerThread()) throw std::logic_error("Worker::waitIdle called on the worker itself");
  std::unique_lock lock(mutex_);
  // A running task has already left tasks_, so running_ must be checked too. Delayed tasks still
  // count as queued.
  idle_.wait(lock, [this] { return stop_ || (tasks_.empty() && !running_); });
}

void Worker::loop() {
  auto order = [](const Task& a, const Task& b) { return later(a, b); };
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (tasks_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    const Clock::time_point due = tasks_.front().due;
    if (due > Clock::now()) {
      // A post can end this wait early; the loop then reads the front again, since the new task
      // may be due sooner.
      wake_.wait_until(lock, due);
      continue;
    }
    std::pop_heap(tasks_.begin(), tasks_.end(), order);
    Task task = std::move(tasks_.back());
    tasks_.pop_back();
    running_ = true;
    lock.unlock();
    task.fn();
    task.fn = nullptr;  // whatever it holds goes away off the lock, on this thread
    lock.lock();
    running_ = false;
  }
  idle_.notify_all();
}

}  // namespace platform_local
