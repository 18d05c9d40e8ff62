#pragma once
// Runs a piece of a test in a child process bounded in time and memory, for code that used to
// hang (a FIFO read) or eat all memory (/dev/zero): a regression then fails the test instead of
// stalling the whole suite or the machine.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

struct BoundedResult {
  bool finished = false;  // false: killed after the time ran out, or the child crashed
  std::string output;     // what `work` returned; read once the child ends, so keep it under 64 KiB
  std::string why;        // when not finished
};

inline BoundedResult runBounded(const std::function<std::string()>& work, double seconds = 10,
                                rlim_t memoryBytes = rlim_t{1} << 30) {
  BoundedResult r;
  int fds[2];
  if (::pipe(fds) != 0) return {false, "", "pipe failed"};
  const pid_t pid = ::fork();
  if (pid < 0) return {false, "", "fork failed"};
  if (pid == 0) {
    ::close(fds[0]);
    const rlimit limit{memoryBytes, memoryBytes};
    ::setrlimit(RLIMIT_AS, &limit);
    std::string out;
    try {
      out = work();
    } catch (...) {
      ::_exit(3);
    }
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
      if (n <= 0) ::_exit(4);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(fds[0]);
      return {false, "", "still running after " + std::to_string(seconds) + " s"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  r.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!r.finished) r.why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                              : "exit code " + std::to_string(WEXITSTATUS(status));
  return r;
}

}  // namespace testing_support
