// One data directory is played by one copy of the game at a time. A second copy started on it
// says so, ends with its own exit code and touches nothing in the folder, however long the first
// one plays; once the first ends, even killed, the next copy plays as usual.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::HasSubstr;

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

 private:
  pid_t pid_ = -1;
  int script_ = -1, trace_ = -1;
  std::string seen_;
};

std::map<std::string, std::string> contents(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) out[e.path().filename()] = readFile(e.path());
  return out;
}

const std::string kToTheGame = "advance 2.5\ntap @actionStartGame\nadvance 1.2\nstore GAMECHECKPOINT\n";

TEST(TwoCopies, ASecondCopySaysSoAndLeavesTheFolderAlone) {
  TempDir data;
  RunningCopy first(data.str());
  ASSERT_TRUE(first.send(kToTheGame + "answer right\nadvance 1.5\nstore GAMECHECKPOINT\n", "GAMECHECKPOINT=1"));
  const auto before = contents(data);

  // The second copy would make its own order and count its own launch over the first's.
  RunResult second = runGame("--headless --seed 9 --data-dir " + data.str(), kToTheGame + "answer right\nadvance 2\n");
  EXPECT_EQ(second.exitCode, 75) << second.err;
  EXPECT_EQ(second.err, "pitchquiz: the game is already running on the data directory " + data.str() + " (process " +
                            std::to_string(first.pid()) + "); close that copy first, or play another one with --data-dir DIR\n");
  EXPECT_EQ(second.out, "") << "nothing started";
  EXPECT_EQ(contents(data), before) << "nothing in the folder changed";

  // The first plays on with what it had.
  ASSERT_TRUE(first.send("tap @actionGameNext\nadvance 1.1\nanswer right\nadvance 1.5\nstore GAMECHECKPOINT\n",
                         "GAMECHECKPOINT=2"));
  ASSERT_EQ(first.finish(), 0);
  RunResult after = runGame("--headless --data-dir " + data.str(), "store GAMECHECKPOINT\nstore GAMEOPENCOUNT\n");
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.value("GAMECHECKPOINT"), "2");
  EXPECT_EQ(after.value("GAMEOPENCOUNT"), "2") << "the second copy counted no launch";
}

TEST(TwoCopies, AKilledCopyKeepsNoOneOut) {
  TempDir data;
  RunningCopy first(data.str());
  ASSERT_TRUE(first.send(kToTheGame, "value GAMECHECKPOINT"));
  first.kill();
  RunResult next = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.value("GAMEOPENCOUNT"), "2");
}

}  // namespace
}  // namespace app_test
