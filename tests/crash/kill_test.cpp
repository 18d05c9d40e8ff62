// Crash safety of the progress store: the game, answering every question right, is killed with
// SIGKILL at random moments, over and over, on one data folder. After every kill the store must
// open as it is (nothing moved aside as damaged), the question order must be the one made on the
// first launch, and the checkpoint must not be behind the last save the game reported finished
// (its "store GAMECHECKPOINT=N" trace line is printed only once the write is committed).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/sqlite/sqlite_store.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_seed.h"

namespace crash_test {
namespace {

using testing_support::TempDir;

// Splash, menu, game screen, then the same correct-answer loop for far more questions than a
// run lives for.
std::string playScript(int questions) {
  std::string s = "advance 2.5\ntap @actionStartGame\nadvance 1.2\n";
  for (int i = 0; i < questions; ++i) s += "answer right\nadvance 1.5\ntap @actionGameNext\nadvance 1.1\n";
  return s;
}

struct Killed {
  int lastSeenCheckpoint = -1;  // from the trace read before the kill; -1 when none was seen
  int checkpointLines = 0;
  bool exitedByItself = false;
  std::string exitNote;
};

// Starts the game, reads its trace until `linesBeforeKill` checkpoint saves have been reported,
// waits `extra` more, then kills it; with no saves to wait for, kills it `extra` x 10 after start.
Killed runAndKill(const std::string& dataDir, const std::string& script, int linesBeforeKill,
                  std::chrono::microseconds extra) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDERR_FILENO);
    ::execl(PQ_BINARY, PQ_BINARY, "--headless", "--seed", "5", "--data-dir", dataDir.c_str(), "--script",
            script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);

  Killed k;
  if (linesBeforeKill == 0) {
    // Killed while it starts: opening the store, counting the launch, making the first order.
    std::this_thread::sleep_for(extra * 10);
    ::kill(pid, SIGKILL);
  }
  std::string pending;
  char buf[4096];
  const std::string key = " store GAMECHECKPOINT=";
  bool killed = linesBeforeKill == 0;
  while (!killed) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    // Only whole lines count: a line cut by the read is kept for the next one.
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::string line = pending.substr(start, nl - start);
      if (auto at = line.find(key); at != std::string::npos) {
        k.lastSeenCheckpoint = std::stoi(line.substr(at + key.size()));
        if (++k.checkpointLines >= linesBeforeKill) {
          std::this_thread::sleep_for(extra);
          ::kill(pid, SIGKILL);
          killed = true;
          break;
        }
      }
    }
    pending.erase(0, start);
  }
  if (!killed) ::kill(pid, SIGKILL);  // the trace ended first: kill whatever is left of it
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  k.exitedByItself = WIFEXITED(status);
  if (k.exitedByItself) k.exitNote = "exited with " + std::to_string(WEXITSTATUS(status));
  return k;
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreKeepsTheOrderAndEveryFinishedSave) {
  TempDir data, io;
  const std::string script = io / "play.txt";
  std::ofstream(script) << playScript(900);

  const unsigned seed = testing_support::testSeed(20261224);
  std::mt19937 rng(seed);
  SCOPED_TRACE("random seed " + std::to_string(seed));
  // At most 12 saves a run keeps 50 runs below the 1000th question, so the order stays.
  std::uniform_int_distribution<int> saves(0, 12);
  std::uniform_int_distribution<int> micros(0, 3000);

  std::string order;
  int previousCheckpoint = 0;
  int killedMidRun = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  for (int run = 0; run < 60 && std::chrono::steady_clock::now() < deadline; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Killed k = runAndKill(data.str(), script, saves(rng), std::chrono::microseconds(micros(rng)));
    ASSERT_FALSE(k.exitedByItself) << "the game ended before it was killed: " << k.exitNote;
    ++killedMidRun;

    testing_support::TraceRecorder trace;
    auto store = platform_sqlite::SqliteStore::open(data / "progress.db");
    for (const auto& line : trace.logs()) ADD_FAILURE() << "opening the store said: " << line;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
      ASSERT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();

    const std::string stored = store->getText("GAMEQQ_999", "");
    if (order.empty()) {
      // Killed before the first launch stored its order: nothing or all of it, never a part.
      ASSERT_TRUE(stored.empty() || stored.size() == 3889u) << stored.size() << " characters";
      order = stored;
    } else {
      ASSERT_EQ(stored, order) << "the question order changed";
    }
    const int checkpoint = store->getInt("GAMECHECKPOINT", 0);
    EXPECT_GE(checkpoint, k.lastSeenCheckpoint) << "a save the game reported finished was lost";
    EXPECT_GE(checkpoint, previousCheckpoint) << "the checkpoint went back";
    // The best score is saved before the checkpoint that follows it.
    if (checkpoint > 0) {
      EXPECT_GE(store->getInt("GAMESCORE", -1), checkpoint - 1);
    }
    previousCheckpoint = checkpoint;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GE(killedMidRun, 50) << "too few kills in the time allowed";
  EXPECT_GT(previousCheckpoint, 0) << "no question was ever saved";
}

}  // namespace
}  // namespace crash_test
