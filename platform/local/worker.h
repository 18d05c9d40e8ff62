#pragma once
// One background thread that runs posted work in the order it falls due (ties in the order it
// was posted). The ad network raises its SDK events here, never on the main thread. In the
// browser (worker_web.cpp) the same work runs as timeouts of the page's event loop.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform_local {

class Worker {
 public:
  using Clock = std::chrono::steady_clock;

  Worker();
  // Drops the work that has not started and joins the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Any thread: runs `fn` on the worker once `delay` has passed.
  void post(std::function<void()> fn, Clock::duration delay = Clock::duration::zero());
  // Not on the worker itself: runs `fn` on the worker after everything already due and returns
  // once it has run.
  void runAndWait(std::function<void()> fn);
  // Not on the worker itself: returns once nothing is queued or running.
  void waitIdle();
  bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Task {
    Clock::time_point due;
    std::uint64_t order;
    std::function<void()> fn;
  };
  void loop();
  // The browser's: runs what is due (or everything) and arms a timeout for the rest.
  void runDue(bool all);
  void arm();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<Task> tasks_;  // a heap: the earliest due first
  std::uint64_t nextOrder_ = 0;
  bool running_ = false;
  bool stop_ = false;
  int timeout_ = 0;      // the browser's armed timeout, 0 when none
  std::thread thread_;  // last: starts once everything above exists (never, in the browser)
};

}  // namespace platform_local
