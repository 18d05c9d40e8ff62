// A data directory the progress store cannot fully use: a full disk, a file-size limit, a folder
// or a FIFO where the store or one of its companions belongs, the folder removed while the game runs. The
// game plays from what can be read, says once what is wrong, logs each save that fails, and
// saves again wherever it can.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "build_settings.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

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
  // A case that cannot be arranged here is said and the test skipped, after the others ran.
  std::string notChecked;
  for (const char* what : {"a file-size limit", "a full disk"}) {
    TempDir data, full;
    const bool disk = std::string(what) == "a full disk";
    if (disk) {
      if (const std::string why = whyNoMountNamespace(); !why.empty()) {
        notChecked = std::string(what) + " not checked: " + why;
        continue;
      }
    }
    const std::string launcher = disk ? "unshare -m sh " + (tools / "full.sh") + " " + full.str() + " " + data.str()
                                      : "sh -c 'ulimit -f 24; exec \"$0\" \"$@\"'";
    Played p = playWith(data, [] {}, launcher, disk ? full.str() : "");
    if (p.faulty.exitCode == 97) {
      notChecked = std::string(what) + " not checked: cannot mount a small file system here: " + p.faulty.err;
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
  if (!notChecked.empty()) GTEST_SKIP() << notChecked;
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

// Each line of a text, in order.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows of one query, each as its columns split by spaces; none when the file cannot be read.
std::vector<std::string> rowsOf(const std::string& file, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, sql,
        [](void* out, int n, char** values, char**) {
          std::string row;
          for (int i = 0; i < n; ++i) row += (i ? " " : "") + std::string(values[i] ? values[i] : "NULL");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

// The folder goes while the game runs; everything written after it is found in the folder made
// again: the progress, the leaderboard and achievements, the analytics events, with what each
// file held before (the install id among it). A copy killed after the removal keeps them as
// well as one that closes.
TEST(StoreFaults, AFolderRemovedWhileTheGameRunsIsMadeAgainWithEverythingWrittenAfter) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the copy is killed" : "the copy closes");
    TempDir parent;
    const std::string data = parent / "data";
    RunningCopy game(data);
    ASSERT_TRUE(game.send("advance 2.5\ntap @actionStartGame\nadvance 1.2\nanswer right\nadvance 1.5\nstore GAMESCORE\n",
                          "value GAMESCORE"));
    const std::vector<std::string> before = linesOf(runGame("--export-events --data-dir " + data).out);
    ASSERT_FALSE(before.empty());
    const std::string install = nlohmann::json::parse(before.front())["install"];
    fs::remove_all(data);
    // The answer's event is the first write after the removal: the folder is made again there,
    // and from then on it is the running copy's, locked as before.
    ASSERT_TRUE(game.send("tap @actionGameNext\nadvance 1.1\nanswer right\nstore Sound\n", "value Sound"));
    if (!killed) {
      RunResult second = runGame("--headless --data-dir " + data, "store GAMECHECKPOINT\n");
      EXPECT_EQ(second.exitCode, 75) << second.err;
    }
    ASSERT_TRUE(game.send("advance 1.5\nstore GAMEQQ_999\nstore GAMECHECKPOINT\n", "value GAMECHECKPOINT"));
    if (killed) {
      game.kill();
    } else {
      ASSERT_EQ(game.finish(), 0);
    }
    const std::string& trace = game.seen();
    // Each file says it once, whichever found the folder gone first.
    std::vector<std::string> said;
    for (const std::string& line : linesOf(trace))
      if (line.find(" log ") != std::string::npos && line.find("was removed while the game ran") != std::string::npos)
        said.push_back(line.substr(line.find(" log ") + 5));
    const std::string gone = " was removed while the game ran; made it again and ";
    EXPECT_THAT(said, UnorderedElementsAre("store: " + data + "/progress.db" + gone + "saved the whole progress there",
                                           "services: " + data + "/services.db" + gone + "copied the results so far there",
                                           "analytics: " + data + "/analytics.db" + gone + "copied the events so far there"));

    RunResult after = runGame("--headless --data-dir " + data, "store GAMECHECKPOINT\nstore GAMESCORE\nstore GAMEQQ_999\n");
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.value("GAMECHECKPOINT"), "2") << "the save made after the removal is kept";
    EXPECT_EQ(after.value("GAMESCORE"), "1");
    EXPECT_EQ(after.value("GAMEQQ_999"), valueIn(trace, "GAMEQQ_999")) << "with the order made before it";
    EXPECT_NE(after.value("GAMEQQ_999"), "");

    // The best score reported after the removal, beside the achievement unlocked before it.
    EXPECT_THAT(rowsOf(data + "/services.db", "SELECT leaderboard, score FROM scores"),
                ElementsAre(std::string(build_settings::game_services::leaderboard_leaderboard) + " 2"));
    EXPECT_THAT(rowsOf(data + "/services.db", "SELECT id, unlocked IS NOT NULL FROM achievements"),
                ElementsAre(std::string(build_settings::game_services::achievement_level_1) + " 1"));
    // Every answer's event, the later one too, under the install id the file had.
    std::vector<std::string> answered;
    for (const std::string& line : linesOf(runGame("--export-events --data-dir " + data).out)) {
      const auto event = nlohmann::json::parse(line);
      EXPECT_EQ(event["install"], install);
      if (event["name"] == "question_answered") answered.push_back(event["question"].dump());
    }
    EXPECT_THAT(answered, ElementsAre("1", "2"));
  }
}

// A services.db or analytics.db the game may not read (its mode, another owner's file) is not
// damaged: it is left where it is, and the game plays with results and events kept for the
// session. It was called "not an SQLite database" and moved aside, its leaderboard,
// achievements, install id and events starting afresh.
TEST(StoreFaults, AFileTheGameMayNotReadIsNotTakenForDamage) {
  // Root reads any file: the game is then run as nobody.
  const bool root = ::geteuid() == 0;
  if (root && std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs setpriv to run as nobody";
  const std::string asNobody = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  // Nobody may not reach the build folder (root's clones lie under a home of mode 0700): the game
  // plays from a copy in a folder anyone may enter.
  TempDir reachable;
  fs::permissions(reachable.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const std::string game = root ? copyOfGame(reachable.path()) : std::string(PQ_BINARY);
  if (root && std::system((asNobody + " test -x " + game + " -a -r " + (reachable / "content/roster.tsv")).c_str()) != 0)
    GTEST_SKIP() << "nobody cannot reach the copy of the game in " << reachable.str();
  for (const char* file : {"services.db", "analytics.db"}) {
    TempDir data;
    ASSERT_EQ(runGame("--headless --data-dir " + data.str(), "advance 3\n").exitCode, 0);
    fs::permissions(data.path(), fs::perms::all);
    for (auto& e : fs::directory_iterator(data.path())) fs::permissions(e.path(), fs::perms::all);
    const std::string before = readFile(data / file);
    fs::permissions(data / file, fs::perms::none);
    // The script where nobody may read it; the trace taken by the test's own shell.
    TempDir io;
    fs::permissions(io.path(), fs::perms::all);
    std::ofstream(io / "script.txt") << "advance 3\n";
    fs::permissions(io / "script.txt", fs::perms::all);
    const int status = std::system((asNobody + " " + game + " --headless --data-dir " + data.str() + " --script " +
                                    (io / "script.txt") + " >" + (io / "out.txt") + " 2>" + (io / "err.txt"))
                                       .c_str());
    fs::permissions(data / file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(WEXITSTATUS(status), 0) << file << ": " << readFile(io / "err.txt");
    std::vector<std::string> logs;
    std::istringstream trace(readFile(io / "out.txt"));
    for (std::string line; std::getline(trace, line);)
      if (line.find(" log ") != std::string::npos && line.find(file) != std::string::npos)
        logs.push_back(line.substr(line.find(" log ") + 5));
    ASSERT_EQ(logs.size(), 1u) << file;
    EXPECT_THAT(logs[0], HasSubstr(": cannot open " + (data / file) + " (")) << logs[0];
    EXPECT_THAT(logs[0], HasSubstr("are kept for this session only")) << logs[0];
    for (auto& e : fs::directory_iterator(data.path()))
      EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    EXPECT_TRUE(readFile(data / file) == before) << file << " is as it was";
  }
}

// The game's files replaced by others while it runs (a backup put back): its saves go on into the
// files it opened, which the next start does not find; each says so once instead of tracing
// saves that are lost. The next start plays the files put there.
TEST(StoreFaults, AStoreReplacedWhileTheGameRunsIsSaidOnce) {
  TempDir data, other;
  ASSERT_EQ(runGame("--headless --data-dir " + other.str(), "").exitCode, 0);
  RunningCopy game(data.str());
  ASSERT_TRUE(game.send("advance 2.5\ntap @actionStartGame\nadvance 1.2\nanswer right\nadvance 1.5\nstore GAMECHECKPOINT\n",
                        "value GAMECHECKPOINT=1"));
  for (const char* file : {"progress.db", "services.db", "analytics.db"}) fs::rename(other / file, data / file);
  ASSERT_TRUE(game.send("tap @actionGameNext\nadvance 1.1\nanswer right\nadvance 1.5\ntap @actionGameNext\nadvance 1.1\n"
                        "answer right\nadvance 1.5\nstore GAMECHECKPOINT\n",
                        "value GAMECHECKPOINT=3"));
  ASSERT_EQ(game.finish(), 0);
  const std::string replaced = " was replaced by another file while the game ran; ";
  for (const std::string& said : {"store: " + (data / "progress.db") + replaced + "progress will not be saved",
                                  "services: " + (data / "services.db") + replaced + "the results are kept for this session only",
                                  "analytics: " + (data / "analytics.db") + replaced + "the events are kept for this session only"}) {
    std::size_t times = 0;
    for (auto at = game.seen().find(said); at != std::string::npos; at = game.seen().find(said, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << said << "\n" << game.seen().substr(game.seen().find("value GAMECHECKPOINT=1"));
  }
  RunResult next = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.value("GAMEOPENCOUNT"), "2") << "the file put there is played: its one launch, and this";
}

}  // namespace
}  // namespace app_test
