#pragma once
// Runs the game binary headless with a script and collects its trace.
#include "tests/support/temp_dir.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace app_test {

struct TraceLine {
  std::string time, kind, text;
};

struct RunResult {
  int exitCode = -1;
  std::vector<TraceLine> trace;
  std::string out, err;

  std::vector<std::string> of(const std::string& kind) const {
    std::vector<std::string> v;
    for (auto& l : trace)
      if (l.kind == kind) v.push_back(l.text);
    return v;
  }
  // The text of the `value` line for KEY ("" when absent).
  std::string value(const std::string& key) const {
    for (auto& l : trace)
      if (l.kind == "value" && l.text.rfind(key + "=", 0) == 0) return l.text.substr(key.size() + 1);
    return "";
  }
  // Index of the first line of this kind and text, or -1.
  int find(const std::string& kind, const std::string& text) const {
    for (std::size_t i = 0; i < trace.size(); ++i)
      if (trace[i].kind == kind && trace[i].text == text) return static_cast<int>(i);
    return -1;
  }
};

using TempDir = testing_support::TempDir;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs PQ_BINARY with `args`; the script goes to a file passed with --script when headless.
// `launcher`, when given, is a command the binary and its arguments are handed to.
inline RunResult runGame(const std::string& args, const std::string& script = "", const std::string& launcher = "") {
  TempDir io;
  const std::string scriptFile = io / "script.txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = (launcher.empty() ? "" : launcher + " ") + std::string(PQ_BINARY) + " " + args;
  if (args.find("--headless") != std::string::npos) cmd += " --script " + scriptFile;
  cmd += " >" + (io / "out.txt") + " 2>" + (io / "err.txt") + " </dev/null";
  RunResult r;
  int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(io / "out.txt");
  r.err = readFile(io / "err.txt");
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    TraceLine t;
    auto a = line.find(' ');
    auto b = a == std::string::npos ? a : line.find(' ', a + 1);
    t.time = line.substr(0, a);
    if (a != std::string::npos) t.kind = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) t.text = line.substr(b + 1);
    r.trace.push_back(t);
  }
  return r;
}

// A headless copy that reads its script from a pipe: it plays on until the pipe is closed.
class RunningCopy {
 public:
  explicit RunningCopy(const std::string& dataDir) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, STDERR_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1], devnull}) ::close(fd);
      ::execl(PQ_BINARY, PQ_BINARY, "--headless", "--seed", "3", "--data-dir", dataDir.c_str(), "--script", "-",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    script_ = in[1];
    trace_ = out[0];
  }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  ~RunningCopy() {
    if (script_ >= 0) ::close(script_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(trace_);
  }

  // Sends script lines, then reads the trace until a line holds `until`.
  bool send(const std::string& lines, const std::string& until) {
    if (::write(script_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) return false;
    char buf[4096];
    while (seen_.find(until) == std::string::npos) {
      const ssize_t n = ::read(trace_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Ends the script and waits for the copy's exit code.
  int finish() {
    ::close(script_);
    script_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  // The trace read so far.
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int script_ = -1, trace_ = -1;
  std::string seen_;
};

// Why the game cannot be given a mount namespace of its own here ("" when it can): `unshare -m`
// fails for root without CAP_SYS_ADMIN (a container's default) and where / is no mount point (a
// chroot). What it said is given.
inline std::string whyNoMountNamespace() {
  TempDir io;
  if (std::system(("unshare -m true 2>" + (io / "err.txt")).c_str()) == 0) return "";
  std::string said = readFile(io / "err.txt");
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return "unshare -m fails here (" + (said.empty() ? std::string("no message") : said) + ")";
}

// The game laid out in `dir` as the build tree has it (dir/pitchquiz beside dir/content and
// dir/scenes; without them when !withData), for a run that may not reach the build folder (another
// user's, under a home of mode 0700) or that moves the program away from its data. Hard links
// where the file system allows: the content pack is large.
inline std::string copyOfGame(const std::filesystem::path& dir, bool withData = true) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(PQ_BINARY).parent_path();
  const auto copy = [](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (!ec) return;
    // (Never copied over the links made so far: that would write into the build's own files.)
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
  };
  fs::create_directories(dir);
  copy(PQ_BINARY, dir / "pitchquiz");
  if (withData)
    for (const char* data : {"content", "scenes"}) copy(fs::canonical(built / data), dir / data);
  return (dir / "pitchquiz").string();
}

}  // namespace app_test
