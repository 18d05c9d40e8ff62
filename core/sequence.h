#pragma once
// Timed sequences: coroutines that read in the order they play.
//
//   core::Sequence reveal() { hide(); co_await core::wait(0.6); play(); co_await core::wait(0.4); show(); }
//
// A sequence keeps its own due time: it starts at the moment it was started, and each wait adds
// to the previous due time, not to the moment the step happened to run. The owner resumes it on
// every frame while its due time has passed, so twelve waits of 0.1 s end at exactly 1.2 s.
// A step that comes due runs in the first frame at or after its due time; several steps that
// came due during one long frame all run in that frame, in order.
#include "core/coroutine.h"
#include <exception>
#include <utility>

#include "core/clock.h"

namespace core {

class Sequence {
 public:
  struct promise_type {
    Micros due = 0;
    Sequence get_return_object() { return Sequence(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // A step that throws ends the sequence; the exception reaches whoever resumed it.
    void unhandled_exception() { throw; }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Micros due() const { return handle_ ? handle_.promise().due : 0; }

  // Runs the first step now; `now` is the base of its waits.
  void begin(Micros now) {
    if (!handle_) return;
    handle_.promise().due = now;
    handle_.resume();
  }
  // Whether its next step is due at `now`.
  bool dueBy(Micros now) const { return handle_ && !handle_.done() && handle_.promise().due <= now; }
  // Runs the next step, up to the wait after it (or the end).
  void resume() {
    if (handle_ && !handle_.done()) handle_.resume();
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct Wait {
  Micros duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().due += duration; }
  void await_resume() const noexcept {}
};

inline Wait wait(double seconds) { return Wait{secondsToMicros(seconds)}; }

}  // namespace core
