// The browser's worker: the page has one thread, so posted work runs as a timeout of the browser's
// event loop, in the order it falls due (ties in the order it was posted). What the desktop raises
// from its worker thread runs here between two of the game's frames, and reaches game code the same
// way, as work posted to core::mainQueue().
#include <emscripten/eventloop.h>

#include <algorithm>

#include "platform/local/worker.h"

namespace platform_local {
namespace {

bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

}  // namespace

Worker::Worker() = default;

Worker::~Worker() {
  stop_ = true;
  tasks_.clear();
  if (timeout_) emscripten_clear_timeout(timeout_);
}

// Runs what is due (everything, when `all`), earliest first, then arms a timeout for what is left.
void Worker::loop() { runDue(false); }

void Worker::runDue(bool all) {
  auto order = [](const Task& a, const Task& b) { return later(a, b); };
  while (!stop_ && !tasks_.empty() && (all || tasks_.front().due <= Clock::now())) {
    std::pop_heap(tasks_.begin(), tasks_.end(), order);
    Task task = std::move(tasks_.back());
    tasks_.pop_back();
    running_ = true;
    task.fn();
    running_ = false;
  }
  arm();
}

void Worker::arm() {
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  if (stop_ || tasks_.empty()) return;
  const auto wait = std::chrono::duration<double, std::milli>(tasks_.front().due - Clock::now()).count();
  timeout_ = emscripten_set_timeout(
      [](void* self) {
        auto* worker = static_cast<Worker*>(self);
        worker->timeout_ = 0;
        worker->loop();
      },
      std::max(0.0, wait), this);
}

void Worker::post(std::function<void()> fn, Clock::duration delay) {
  tasks_.push_back({Clock::now() + delay, nextOrder_++, std::move(fn)});
  std::push_heap(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return later(a, b); });
  if (!running_) arm();  // a task posting another re-arms once it has run
}

// Nothing else runs meanwhile on the page's one thread: what is already due runs first, then `fn`.
void Worker::runAndWait(std::function<void()> fn) {
  runDue(false);
  fn();
}

// A page cannot wait: everything queued runs now, in its order.
void Worker::waitIdle() { runDue(true); }

}  // namespace platform_local
