// One data directory is played by one copy of the game at a time. A second copy started on it
// says so, ends with its own exit code and touches nothing in the folder, however long the first
// one plays; once the first ends, even killed, the next copy plays as usual.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::HasSubstr;

// The folder's file names, and the progress store's bytes (the first copy, waiting for its
// script, writes none of them meanwhile; its services may still finish a report on their own).
std::pair<std::set<std::string>, std::string> folderNow(const TempDir& dir) {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
  return {names, readFile(dir / "progress.db") + readFile(dir / "progress.db-wal")};
}

const std::string kToTheGame = "advance 2.5\ntap @actionStartGame\nadvance 1.2\nstore GAMECHECKPOINT\n";

TEST(TwoCopies, ASecondCopySaysSoAndLeavesTheFolderAlone) {
  TempDir data;
  RunningCopy first(data.str());
  ASSERT_TRUE(first.send(kToTheGame + "answer right\nadvance 1.5\nstore GAMECHECKPOINT\n", "GAMECHECKPOINT=1"));
  const auto before = folderNow(data);

  // The second copy would make its own order and count its own launch over the first's.
  RunResult second = runGame("--headless --seed 9 --data-dir " + data.str(), kToTheGame + "answer right\nadvance 2\n");
  EXPECT_EQ(second.exitCode, 75) << second.err;
  EXPECT_EQ(second.err, "pitchquiz: the game is already running on the data directory " + data.str() + " (process " +
                            std::to_string(first.pid()) + "); close that copy first, or play another one with --data-dir DIR\n");
  EXPECT_EQ(second.out, "") << "nothing started";
  const auto now = folderNow(data);
  EXPECT_EQ(now.first, before.first) << "no file made";
  EXPECT_TRUE(now.second == before.second) << "the progress store is as it was";

  // The first plays on with what it had.
  ASSERT_TRUE(first.send("tap @actionGameNext\nadvance 1.1\nanswer right\nadvance 1.5\nstore GAMECHECKPOINT\n",
                         "GAMECHECKPOINT=2"));
  ASSERT_EQ(first.finish(), 0);
  RunResult after = runGame("--headless --data-dir " + data.str(), "store GAMECHECKPOINT\nstore GAMEOPENCOUNT\n");
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.value("GAMECHECKPOINT"), "2");
  EXPECT_EQ(after.value("GAMEOPENCOUNT"), "2") << "the second copy counted no launch";
}

// A lock file removed while a copy plays (taken for a stale one), or a folder put in its place,
// let the next copy lock a new one, or play unlocked, on the same folder; the folder's own lock
// keeps it out.
TEST(TwoCopies, ALockFileRemovedOrReplacedWhileACopyPlaysLetsNoSecondCopyIn) {
  for (const bool folderInItsPlace : {false, true}) {
    SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "removed");
    TempDir data;
    RunningCopy first(data.str());
    ASSERT_TRUE(first.send(kToTheGame, "value GAMECHECKPOINT"));
    ASSERT_TRUE(std::filesystem::remove(data.path() / "lock"));
    if (folderInItsPlace) std::filesystem::create_directory(data.path() / "lock");
    const std::string store = folderNow(data).second;
    RunResult second = runGame("--headless --seed 9 --data-dir " + data.str(), kToTheGame);
    EXPECT_EQ(second.exitCode, 75) << second.err;
    EXPECT_EQ(second.err, "pitchquiz: the game is already running on the data directory " + data.str() +
                              "; close that copy first, or play another one with --data-dir DIR\n");
    EXPECT_EQ(second.out, "") << "nothing started";
    EXPECT_TRUE(folderNow(data).second == store) << "the progress store is as it was";
    ASSERT_EQ(first.finish(), 0);
    EXPECT_EQ(runGame("--headless --data-dir " + data.str(), "").exitCode, 0) << "the folder is free once it ends";
  }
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

// A folder where the lock file belongs: the game plays on the folder's lock alone, says why
// the file is not used, and a second copy started meanwhile is still kept out.
TEST(TwoCopies, AFolderInTheLockFilesPlacePlaysOnTheFoldersLock) {
  TempDir data;
  std::filesystem::create_directories(data.path() / "lock");
  RunningCopy first(data.str());
  ASSERT_TRUE(first.send("store GAMEOPENCOUNT\n", "GAMEOPENCOUNT=1"));
  RunResult second = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
  EXPECT_EQ(second.exitCode, 75) << second.err;
  ASSERT_EQ(first.finish(), 0);
  RunResult r = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.value("GAMEOPENCOUNT"), "2") << "the second copy counted no launch";
  EXPECT_THAT(r.of("log"), ::testing::Contains("lock: " + (data / "lock") +
                                               ": Is a directory; the folder's own lock keeps a second copy out"));
}

}  // namespace
}  // namespace app_test
