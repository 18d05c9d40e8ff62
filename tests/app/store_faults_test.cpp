// A data directory the progress store cannot fully use: a full disk, a file-size limit, a folder
// or a FIFO where the store or one of its companions belongs, the folder removed while the game runs. The
// game plays from what can be read, says once what is wrong, logs each save that fails, and
// saves again wherever it can.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kScript = "store GAMEQQ_999\nstore GAMEOPENCOUNT\nadvance 3\n";

int linesWith(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

struct Played {
  RunResult first, faulty;
};

// A first launch stores an order and its launch; then the fault; then a launch under it.
Played playWith(const TempDir& data, const std::function<void()>& spoil, const std::string& launcher = "",
                const std::string& faultyDir = "") {
  Played p;
  p.first = runGame("--headless --data-dir " + data.str(), kScript);
  EXPECT_EQ(p.first.exitCode, 0) << p.first.err;
  spoil();
  p.faulty = runGame("--headless --data-dir " + (faultyDir.empty() ? data.str() : faultyDir), kScript, launcher);
  return p;
}

TEST(StoreFaults, ADiskThatTakesNoMoreWritesPlaysTheStoredProgress) {
  struct Case {
    const char* what;
    std::string launcher;  // given the tools folder and the data folder
    std::string why;
  };
  TempDir tools;
  // As root, a small full file system of the game's own (gone when it ends) holds a copy of the
  // data; otherwise that case is skipped.
  std::ofstream(tools / "full.sh") << "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 97\n"
                                      "cp -a \"$2\"/. \"$1\"/ && (dd if=/dev/zero of=\"$1/filler\" bs=4k 2>/dev/null; true)\n"
                                      "shift 2\nexec \"$@\"\n";
  for (const char* what : {"a file-size limit", "a full disk"}) {
    TempDir data, full;
    const bool disk = std::string(what) == "a full disk";
    const std::string launcher = disk ? "unshare -m sh " + (tools / "full.sh") + " " + full.str() + " " + data.str()
                                      : "sh -c 'ulimit -f 24; exec \"$0\" \"$@\"'";
    Played p = playWith(data, [] {}, launcher, disk ? full.str() : "");
    if (p.faulty.exitCode == 97) {
      std::cerr << "cannot mount a small file system here: " << what << " not checked\n";
      continue;
    }
    ASSERT_EQ(p.faulty.exitCode, 0) << what << ": " << p.faulty.err;
    EXPECT_EQ(p.faulty.value("GAMEQQ_999"), p.first.value("GAMEQQ_999")) << what << ": the stored order is played";
    EXPECT_EQ(p.faulty.value("GAMEOPENCOUNT"), "1") << what;
    EXPECT_THAT(p.faulty.of("store"), IsEmpty()) << what << ": no write is reported as done";
    const auto logs = p.faulty.of("log");
    EXPECT_EQ(linesWith(logs, "progress will not be saved"), 1) << what << ": said once";
    EXPECT_THAT(logs, Contains(HasSubstr(disk ? "(No space left on device)); progress will not be saved"
                                              : "(File too large)); progress will not be saved")))
        << what;
    EXPECT_THAT(logs, Contains(HasSubstr("store: could not save GAMEOPENCOUNT: "))) << what;
    EXPECT_THAT(logs, Contains(HasSubstr("store: could not save Sound: "))) << what << ": each save is logged";
  }
}

TEST(StoreFaults, AFolderOrAFifoWhereTheStoreOrACompanionBelongsIsMovedAside) {
  // (A FIFO in the store's or the journal's place hung the start: SQLite's read waited for a writer.)
  for (const bool fifo : {false, true})
  for (const char* name : {"progress.db", "progress.db-wal", "progress.db-shm", "progress.db-journal"}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    TempDir data;
    const std::string where = data / name;
    Played p = playWith(data, [&] {
      fs::remove(where);
      if (fifo)
        ASSERT_EQ(::mkfifo(where.c_str(), 0600), 0);
      else
        fs::create_directories(fs::path(where) / "inside");
    }, "timeout 60");
    ASSERT_EQ(p.faulty.exitCode, 0) << name << ": " << p.faulty.err;
    const bool store = std::string(name) == "progress.db";
    // The store itself held nothing readable: a fresh one. A companion folder held nothing at
    // all: the stored progress plays on and is saved.
    EXPECT_EQ(p.faulty.value("GAMEOPENCOUNT"), store ? "1" : "2") << name;
    if (!store) {
      EXPECT_EQ(p.faulty.value("GAMEQQ_999"), p.first.value("GAMEQQ_999")) << name;
    }
    const auto logs = p.faulty.of("log");
    EXPECT_EQ(linesWith(logs, "store: "), 1) << name << ": said once";
    EXPECT_THAT(logs, Contains(HasSubstr("store: " + where + (fifo ? " is a FIFO, not " : " is a folder, not "))));
    EXPECT_THAT(logs, Contains(HasSubstr("; moved it to " + where + ".damaged-")));
    EXPECT_FALSE(p.faulty.of("store").empty()) << name << ": saves are done again";
    RunResult again = runGame("--headless --data-dir " + data.str(), kScript);
    // (From the second launch on the menu's rate prompt counts one more.)
    EXPECT_EQ(again.value("GAMEOPENCOUNT"), store ? "2" : "4") << name << ": kept for the next launch";
    EXPECT_EQ(linesWith(again.of("log"), "store: "), 0) << name;
  }
}

// The value of a `value KEY=...` line in a raw trace.
std::string valueIn(const std::string& trace, const std::string& key) {
  const std::string mark = " value " + key + "=";
  const auto at = trace.find(mark);
  if (at == std::string::npos) return "";
  const auto from = at + mark.size();
  return trace.substr(from, trace.find('\n', from) - from);
}

TEST(StoreFaults, AFolderRemovedWhileTheGameRunsIsMadeAgainWithTheWholeProgress) {
  TempDir parent;
  const std::string data = parent / "data";
  RunningCopy game(data);
  ASSERT_TRUE(game.send("advance 2.5\ntap @actionStartGame\nadvance 1.2\nanswer right\nadvance 1.5\n", "GAMECHECKPOINT=1"));
  fs::remove_all(data);
  ASSERT_TRUE(game.send("tap @actionGameNext\nadvance 1.1\nanswer right\nadvance 1.5\nstore GAMEQQ_999\nstore Sound\n",
                        "value Sound"));
  // The folder made again is the running copy's, locked as before.
  RunResult second = runGame("--headless --data-dir " + data, "store GAMECHECKPOINT\n");
  EXPECT_EQ(second.exitCode, 75) << second.err;
  ASSERT_EQ(game.finish(), 0);
  const std::string& trace = game.seen();
  std::size_t said = 0;
  for (std::size_t at = 0; (at = trace.find("was removed while the game ran", at)) != std::string::npos; ++at) ++said;
  EXPECT_EQ(said, 1u) << trace.substr(trace.size() > 3000 ? trace.size() - 3000 : 0);
  EXPECT_THAT(trace, HasSubstr("log store: " + data + "/progress.db was removed while the game ran; made it again and "
                               "saved the whole progress there"));

  RunResult after = runGame("--headless --data-dir " + data, "store GAMECHECKPOINT\nstore GAMESCORE\nstore GAMEQQ_999\n");
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.value("GAMECHECKPOINT"), "2") << "the save made after the removal is kept";
  EXPECT_EQ(after.value("GAMESCORE"), "1");
  EXPECT_EQ(after.value("GAMEQQ_999"), valueIn(trace, "GAMEQQ_999")) << "with the order made before it";
  EXPECT_NE(after.value("GAMEQQ_999"), "");
}

}  // namespace
}  // namespace app_test
