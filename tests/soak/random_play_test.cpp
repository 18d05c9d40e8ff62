// Soak: five whole runs of the game, one after another on one data folder, each a random mix of
// right and wrong answers, hints paid for with a rewarded advertisement (watched to the end or
// closed early), continues, play again, trips home and back, and a win from a stored checkpoint
// of 999. Built with AddressSanitizer, a run that reads or writes out of bounds, leaks (LSan at
// exit) or breaks a UB rule ends with a report on standard error and a failing exit code. Memory
// is the run's peak resident size (ru_maxrss of the finished process): later runs, which find a
// fuller store, must not need more than the first.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_seed.h"

namespace soak_test {
namespace {

using testing_support::TempDir;

// Writes a script that keeps to what the screen shows at every step: the waits are the game's
// own (reveal 1.0 s, verdict 1.2 s, next 0.2 s after it, game over 1.5 s after it, hint 1.75 s).
class PlayScript {
 public:
  explicit PlayScript(unsigned seed) : rng_(seed) {}

  std::string make(int decisions, bool winFirst) {
    add("advance 2.5");
    enterGame();
    if (winFirst) {  // the stored checkpoint is 999: question 1000 is on screen
      add("answer right");
      add("advance 1.5");
      add("tap @actionGameNext");
      add("advance 0.5");
      if (pick(1, 1)) {
        add("tap @actionPlayAgainNewGame");
        add("advance 1.2");
        fresh();
      } else {
        add("tap @actionGoHome");
        add("advance 0.5");
        enterGame();
      }
    }
    for (int i = 0; i < decisions; ++i) answering();
    return text();
  }

 private:
  void add(const std::string& line) { lines_.push_back(line); }
  std::string text() const {
    std::string s;
    for (auto& l : lines_) s += l + "\n";
    return s;
  }
  bool pick(int a, int b) { return std::uniform_int_distribution<int>(1, a + b)(rng_) <= a; }
  void fresh() {
    hints_ = 2;
    wrongLeft_ = 3;
  }
  void enterGame() {
    add("tap @actionStartGame");
    add("advance 1.2");
    fresh();
    rewardedLoaded_ = true;  // the game screen asks for one on its first frame
  }

  // One choice on a question on screen, and what follows it.
  void answering() {
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (roll < 50) {
      add("answer right");
      add("advance 1.5");
      if (pick(9, 1)) {
        add("tap @actionGameNext");
        add("advance 1.1");
        fresh();
      } else {
        goHome("tap @actionHome");
      }
    } else if (roll < 70 && wrongLeft_ > 0) {
      add("answer wrong");
      add("advance 2.9");
      gameOver();
    } else if (roll < 88 && hints_ > 0) {
      add("tap @actionHint");
      if (!rewardedLoaded_) {
        add("advance 0.1");  // nothing to show yet: the tap asked for one
        rewardedLoaded_ = true;
      } else if (pick(3, 1)) {
        add("ad earn");
        add("ad close");
        add("advance 1.9");  // the reward asks for the next advertisement at once
        --hints_;
        --wrongLeft_;
      } else {
        // Closed early: no hint. Half a second later the game asks for the next advertisement;
        // a tap before that finds none loaded and asks for it itself.
        add("ad close");
        add("advance 0.1");
        if (pick(1, 1)) {
          add("tap @actionHint");
          add("advance 0.1");
        } else {
          add("advance 0.6");
        }
        rewardedLoaded_ = true;
      }
    } else if (roll < 94) {
      goHome("tap @actionHome");
    } else {
      add("advance 0.5");  // a pause while the question is on screen
    }
  }

  void gameOver() {
    const int roll = std::uniform_int_distribution<int>(0, 9)(rng_);
    if (roll < 4) {
      add("tap @actionPlayAgain");
      add("advance 1.1");
      fresh();
    } else if (roll < 8) {
      add("tap @actionContinue");
      if (!rewardedLoaded_) {
        add("advance 0.1");
        rewardedLoaded_ = true;
        return gameOver();
      }
      add("ad earn");
      add("ad close");
      add("advance 1.1");
      fresh();
    } else {
      goHome("tap @actionHomeGameOver");
    }
  }

  void goHome(const std::string& tap) {
    add(tap);
    add("advance 0.5");
    enterGame();
  }

  std::mt19937 rng_;
  std::vector<std::string> lines_;
  int hints_ = 2, wrongLeft_ = 3;
  bool rewardedLoaded_ = false;
};

struct Finished {
  int exitCode = -1;
  long maxRssKb = 0;
  std::string err;
};

Finished runGame(const std::string& dataDir, const std::string& scriptFile, const std::string& outFile,
            const std::string& errFile, unsigned seed) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    const std::string s = std::to_string(seed);
    ::execl(PQ_BINARY, PQ_BINARY, "--headless", "--seed", s.c_str(), "--data-dir", dataDir.c_str(), "--script",
            scriptFile.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Finished r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.maxRssKb = usage.ru_maxrss;
  std::ifstream in(errFile);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

std::string tail(const std::string& file, std::size_t lines) {
  std::ifstream in(file);
  std::vector<std::string> all;
  for (std::string l; std::getline(in, l);) all.push_back(l);
  std::string out;
  for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += all[i] + "\n";
  return out;
}

TEST(Soak, FiveWholeRunsOfRandomPlayEndCleanlyAndNeedNoMoreMemoryThanTheFirst) {
  TempDir data, io;
  const unsigned seed = testing_support::testSeed(20261224);
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::vector<long> peaks;
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const bool win = run == 1 || run == 3;
    if (win) {
      // Progress kept from the runs before, then the last question on screen.
      auto store = platform_sqlite::SqliteStore::open(data / "progress.db");
      store->setInt("GAMECHECKPOINT", 999);
    }
    const std::string script = io / ("run" + std::to_string(run) + ".txt");
    std::ofstream(script) << PlayScript(seed + run).make(120, win);
    const Finished r = runGame(data.str(), script, io / "out.txt", io / "err.txt", seed + run);
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 4000) << "\nlast trace lines:\n" << tail(io / "out.txt", 40);
    EXPECT_EQ(r.err, "");
    if (win) {
      std::ifstream out(io / "out.txt");
      std::stringstream s;
      s << out.rdbuf();
      EXPECT_NE(s.str().find(" active PanelWinner 1"), std::string::npos) << "the winner panel was not shown";
    }
    peaks.push_back(r.maxRssKb);
  }
  for (std::size_t i = 1; i < peaks.size(); ++i)
    EXPECT_LE(peaks[i], peaks[0] + peaks[0] / 10 + 4096) << "run " << i << " peaked at " << peaks[i] << " kB, the first at "
                                                          << peaks[0] << " kB";
  std::string all;
  for (long p : peaks) all += std::to_string(p) + " ";
  RecordProperty("peak_rss_kb", all);
}

}  // namespace
}  // namespace soak_test
