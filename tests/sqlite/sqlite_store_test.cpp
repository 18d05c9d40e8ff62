// The progress store on disk: values kept across reopening, trace lines for writes, damaged
// files moved aside, and failing writes that are logged while the game goes on.
#include "tests/support/temp_dir.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_store.h"
#include "tests/support/fakes.h"

namespace {

namespace fs = std::filesystem;
using platform_sqlite::SqliteStore;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using TempDir = testing_support::TempDir;

// Bytes are read in binary mode, so nothing is translated and two results can be compared exactly.
// A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next line opens it. Existing content is replaced, not appended to.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Runs SQL on the file through a connection of its own.
void rawExec(const fs::path& p, const std::string& sql) {
  sqlite3* db = nullptr;
  // SQLite makes the file when it is absent, so a case can start from nothing. A failed ASSERT
  // returns from this helper only; the calling test runs on.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // The message pointer stays null on success, hence the check before printing it; sqlite3_free
  // accepts null.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Matches the mark anywhere in the name, so companions of a moved file count too. Sorting puts a
// name before the same name with a suffix: X, X-journal, X-wal. Tests index the result by that
// order.
std::vector<fs::path> damagedCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// With no waiting time a write that meets a lock fails at once, so the tests of failing writes do
// not stall.
constexpr SqliteStore::Options kNoWait{.busyTimeoutMs = 0};

// Member order matters: the path is built from the folder, so the folder comes first. The recorder
// takes the process-wide trace sink for the length of each test and clears it when destroyed.
class SqliteStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file = dir.path() / "progress.db";
  testing_support::TraceRecorder trace;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopening) {
  {
    // The inner scope destroys this store before the file is opened again, so the values below
    // come from disk and not from a live object.
    auto store = SqliteStore::open(file);
    store->setInt("GAMESCORE", 41);
    store->setInt("GAMECHECKPOINT", 3);
    store->setInt("GAMECHECKPOINT", 4);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int literal.
    store->setInt("low", -2147483647 - 1);
    store->setText("GAMEQQ_999", "2-0-1");
    store->setText("empty", "");
    // Read back below as "Sound" with default 1: a lookup that ignored case would find this 0.
    store->setInt("sound", 0);
    store->setInt("switch", 5);
    store->setText("switch", "now a text");
    store->save();
  }
  auto store = SqliteStore::open(file);
  EXPECT_EQ(store->getInt("GAMESCORE", -1), 41);
  EXPECT_EQ(store->getInt("GAMECHECKPOINT", -1), 4);
  EXPECT_EQ(store->getInt("low", 0), -2147483647 - 1);
  EXPECT_EQ(store->getText("GAMEQQ_999", "none"), "2-0-1");
  EXPECT_EQ(store->getText("empty", "none"), "") << "an empty text is a value, not an absent key";
  EXPECT_EQ(store->getInt("Sound", 1), 1) << "keys are case-sensitive";
  // A key holds what was written last; the other kind reads as the default.
  EXPECT_EQ(store->getInt("switch", -1), -1);
  EXPECT_EQ(store->getText("switch", ""), "now a text");
  // The score was written as an int, so asking for it as a text gives the default and not "41".
  EXPECT_EQ(store->getText("GAMESCORE", "none"), "none");
  EXPECT_EQ(store->getInt("absent", 7), 7);
  EXPECT_EQ(store->getText("absent", "dflt"), "dflt");
  EXPECT_THAT(trace.logs(), IsEmpty());
}

TEST_F(SqliteStoreTest, EveryWriteIsTracedAndTheFileUsesTheWalJournal) {
  auto store = SqliteStore::open(file);
  store->setInt("GAMECHECKPOINT", -3);
  store->setText("GAMEQQ_999", "4-1");
  store->setText("GAMEQQ_999", "");
  // Order and text are both fixed here; writing an empty text still leaves a line, with nothing
  // after the equals sign.
  EXPECT_THAT(trace.of("store"), ElementsAre("GAMECHECKPOINT=-3", "GAMEQQ_999=4-1", "GAMEQQ_999="));

  // The journal mode lives in the file: another connection sees it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  // The statement must be finalized first: sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, MissingFoldersAreMadeAndAnImpossibleOneIsAnError) {
  const fs::path nested = dir.path() / "data" / "pitchquiz" / "progress.db";
  // The temporary store is gone at the end of the statement, so the next line reads through a new
  // one.
  SqliteStore::open(nested)->setInt("GAMESCORE", 1);
  EXPECT_EQ(SqliteStore::open(nested)->getInt("GAMESCORE", 0), 1);

  writeBytes(dir.path() / "plain-file", "x");
  // A regular file stands where a parent folder is needed, so no folder can be made below it.
  const fs::path bad = dir.path() / "plain-file" / "sub" / "progress.db";
  try {
    SqliteStore::open(bad);
    ADD_FAILURE() << bad << " opened";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), StartsWith("store: cannot create the folder " + (dir.path() / "plain-file" / "sub").string()));
  }

  // A folder in the store's place is no store: it goes aside whole, with what it holds, and a
  // fresh store starts.
  testing_support::TraceRecorder trace;
  SqliteStore::open(dir.path() / "data")->setInt("GAMESCORE", 2);
  // The local recorder hides the fixture's and has taken over the sink, so only events since its
  // creation are counted.
  ASSERT_EQ(trace.logs().size(), 1u);
  EXPECT_THAT(trace.logs()[0], StartsWith("store: " + (dir.path() / "data").string() + " is a folder, not a store file; moved it to "));
  EXPECT_EQ(SqliteStore::open(dir.path() / "data")->getInt("GAMESCORE", 0), 2);
  const auto aside = damagedCopies(dir.path());
  ASSERT_EQ(aside.size(), 1u);
  // The moved folder still holds the nested store made at the start, with its score of 1, while
  // the fresh store in its old place holds 2.
  EXPECT_EQ(SqliteStore::open(aside[0] / "pitchquiz" / "progress.db")->getInt("GAMESCORE", 0), 1);
}

TEST_F(SqliteStoreTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
  // A real store with enough rows to span several pages.
  auto realStore = [&](const fs::path& p) {
    // The store closes when the lambda returns. Closing the last connection folds the WAL into the
    // main file, so reading that one file afterwards gets every row.
    auto store = SqliteStore::open(p);
    // The texts alone come to 200 * 300 = 60000 bytes, well over the size asserted below.
    for (int i = 0; i < 200; ++i) store->setText("key" + std::to_string(i), std::string(300, 'a' + i % 26));
  };
  const fs::path sample = dir.path() / "sample" / "real.db";
  realStore(sample);
  const std::string real = readBytes(sample);
  ASSERT_GT(real.size(), 8192u);
  // The SQLite header keeps the page size at offset 16, high byte first: 0x10 0x00 gives 4096. The
  // casts stop a byte above 0x7f from turning negative.
  const int pageSize = (static_cast<unsigned char>(real[16]) << 8) | static_cast<unsigned char>(real[17]);

  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases{
      {"garbage bytes", [&] { writeBytes(file, std::string(4096, '\x5a')); }},
      {"truncated header", [&] { writeBytes(file, real.substr(0, 60)); }},
      {"broken page",
       [&] {
         std::string bytes = real;
         // Overwrites part of the second page and leaves the file header whole, so the file still
         // looks like a database. With 4096-byte pages that is bytes 4104 to 4503.
         for (int i = 0; i < 400; ++i) bytes[pageSize + 8 + i] = '\xff';
         writeBytes(file, bytes);
       }},
      {"someone else's kv table", [&] { rawExec(file, "CREATE TABLE kv(a, b); INSERT INTO kv VALUES(1, 2);"); }},
      {"kv without a primary key", [&] { rawExec(file, "CREATE TABLE kv(key TEXT, ival INTEGER, tval TEXT);"); }},
  };
  // The whole name must match, so a companion's suffix would fail it.
  const std::regex movedName(R"(progress\.db\.damaged-\d{8}-\d{6})");
  for (const Case& c : cases) {
    // Each case expects exactly one copy, and a leftover from the same second would force the next
    // one to take another name.
    for (const auto& old : damagedCopies(dir.path())) fs::remove(old);
    c.make();
    const std::string before = readBytes(file);
    trace.clear();

    auto store = SqliteStore::open(file);
    const auto moved = damagedCopies(dir.path());
    ASSERT_EQ(moved.size(), 1u) << c.what;
    EXPECT_TRUE(std::regex_match(moved[0].filename().string(), movedName)) << moved[0];
    EXPECT_EQ(readBytes(moved[0]), before) << c.what << ": kept as it was";
    // Exactly one log line is allowed. Its start and its tail are checked separately because the
    // reason in parentheses differs by case.
    EXPECT_THAT(trace.logs(), ElementsAre(StartsWith("store: " + file.string() + " is damaged (")));
    EXPECT_THAT(trace.logs().at(0), HasSubstr("), moved it to " + moved[0].string() + " and started a fresh store"));
    EXPECT_EQ(trace.logs().at(0).find('\n'), std::string::npos) << "one line: " << trace.logs().at(0);

    EXPECT_EQ(store->getInt("key1", -1), -1) << c.what;
    store->setInt("GAMESCORE", 12);
    store.reset();
    EXPECT_EQ(SqliteStore::open(file)->getInt("GAMESCORE", 0), 12) << c.what;
    store.reset();
    // The next case must start without a file: its CREATE TABLE kv would fail on the store just
    // made.
    fs::remove(file);
  }
}

TEST_F(SqliteStoreTest, CompanionsOfADamagedFileMoveWithIt) {
  writeBytes(file, "this is not a database, just some words");
  writeBytes(file.string() + "-wal", "stale wal");
  writeBytes(file.string() + "-journal", "stale journal");

  auto store = SqliteStore::open(file);
  const auto moved = damagedCopies(dir.path());
  ASSERT_EQ(moved.size(), 3u);  // the file, its -journal and its -wal, sorted by name
  EXPECT_EQ(readBytes(moved[1]), "stale journal");
  EXPECT_EQ(moved[1].string(), moved[0].string() + "-journal");
  EXPECT_EQ(readBytes(moved[2]), "stale wal");
  // The -wal path is not checked for absence, because the fresh store is open and keeps its own
  // journal under that name.
  EXPECT_FALSE(fs::exists(file.string() + "-journal"));
  store->setInt("GAMESCORE", 3);
  EXPECT_EQ(store->getInt("GAMESCORE", 0), 3);
}

TEST_F(SqliteStoreTest, UsableFilesAreKept) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // SQLite takes a file of zero bytes as an empty database, and a foreign table does no harm
  // beside ours. Only a kv table of the wrong shape counts as damage, as the cases of the
  // damaged-file test show.
  const std::vector<Case> cases{
      {"an empty file", [&] { writeBytes(file, ""); }},
      {"a database without our table", [&] { rawExec(file, "CREATE TABLE notes(t); INSERT INTO notes VALUES('hi');"); }},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    c.make();
    trace.clear();
    auto store = SqliteStore::open(file);
    store->setInt("GAMESCORE", 5);
    EXPECT_EQ(store->getInt("GAMESCORE", 0), 5) << c.what;
    EXPECT_THAT(damagedCopies(dir.path()), IsEmpty()) << c.what;
    EXPECT_THAT(trace.logs(), IsEmpty()) << c.what;
  }
}

TEST_F(SqliteStoreTest, AWriteBlockedByAnotherWriterIsLoggedAndTheGameGoesOn) {
  auto store = SqliteStore::open(file, kNoWait);
  store->setInt("GAMESCORE", 7);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock without writing anything. Under the WAL journal that
  // blocks other writers but not readers.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  trace.clear();
  store->setInt("GAMESCORE", 8);
  store->setText("GAMEQQ_999", "1-0");
  EXPECT_THAT(trace.logs(), ElementsAre("store: could not save GAMESCORE: database is locked",
                                        "store: could not save GAMEQQ_999: database is locked"));
  EXPECT_THAT(trace.of("store"), IsEmpty()) << "no trace line for a write that did not happen";
  // The refused 8 must not show up in reads; 7 is the last value that reached the file.
  EXPECT_EQ(store->getInt("GAMESCORE", 0), 7) << "reads go on";

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same store object writes again once the lock is gone, with no reopening.
  store->setInt("GAMESCORE", 9);
  EXPECT_EQ(store->getInt("GAMESCORE", 0), 9);
}

// A folder removed while the game runs and a file put in its place: the folder cannot be made
// again, which is said once (not one silent write after another into the removed file).
TEST_F(SqliteStoreTest, AFolderThatCannotBeMadeAgainIsSaidOnce) {
  const fs::path folder = dir.path() / "data";
  auto store = SqliteStore::open(folder / "progress.db", kNoWait);
  int madeAgain = 0;
  store->setOnFolderMadeAgain([&] { ++madeAgain; });
  store->setInt("GAMESCORE", 7);
  // On POSIX an open file outlives its name, so the store can go on using it after the folder is
  // removed.
  fs::remove_all(folder);
  writeBytes(folder, "not a folder");
  trace.clear();
  store->setInt("GAMESCORE", 8);
  store->setInt("GAMECHECKPOINT", 9);
  ASSERT_EQ(trace.logs().size(), 1u);
  EXPECT_THAT(trace.logs()[0], StartsWith("store: " + (folder / "progress.db").string() +
                                          " was removed while the game ran; cannot make " + folder.string() + " again ("));
  EXPECT_THAT(trace.logs()[0], ::testing::EndsWith("); progress will not be saved"));
  EXPECT_EQ(madeAgain, 0);
  // Unlike a blocked write, this one is readable afterwards, though it will not outlast the
  // session.
  EXPECT_EQ(store->getInt("GAMESCORE", 0), 8) << "the session plays on with what it has";
}

// Root writes through file permissions, so the read-only case runs in a child process that
// gives up root first.
TEST_F(SqliteStoreTest, AReadOnlyFileKeepsItsValuesAndLogsWrites) {
  SqliteStore::open(file)->setInt("GAMESCORE", 7);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  // The child may run as another user, who needs to get into the folder to reach the file.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);

  // The child reports by exit code: 0 when all matched, 1 on a mismatch, 2 when root could not be
  // given up. The group is changed before the user, since a process that is no longer root may not
  // change it. The empty pattern accepts whatever is on stderr.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
          std::cerr << "cannot give up root";
          std::_Exit(2);
        }
        testing_support::TraceRecorder childTrace;
        auto store = SqliteStore::open(file, kNoWait);
        store->setInt("GAMESCORE", 8);
        const int score = store->getInt("GAMESCORE", 0);
        const auto logs = childTrace.logs();
        const bool ok = score == 7 && logs.size() == 2 &&
                        logs[0] == "store: " + file.string() +
                                       " cannot be written (Permission denied); progress will not be saved" &&
                        logs[1] == "store: could not save GAMESCORE: attempt to write a readonly database" &&
                        childTrace.of("store").empty();
        if (!ok) {
          std::cerr << "score " << score << ", logs:";
          for (const auto& l : logs) std::cerr << " [" << l << "]";
        }
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

// Two processes opening one store file at once. The game itself never does (a second copy stops
// at the data directory's lock before it opens anything: tests/app/two_copies_test.cpp), but the
// store must not count on it: whichever makes (or mends) the store first, the other takes the
// store as it finds it and never moves a good one aside. Each round both write a key; both keys
// must be there afterwards.
void raceTwoCopies(const std::function<void(const fs::path&)>& prepare, std::size_t damagedExpected) {
  // How the two processes interleave varies from run to run, so the race is repeated, each time in
  // a new folder.
  for (int round = 0; round < 60; ++round) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    // Done before the fork, so both processes find the same starting state.
    prepare(file);
    // The pipe is a starting gate: the child blocks on it until the parent is about to open the
    // store too.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Without this the child would hold the write end itself, and its read would never end if
      // the parent went away.
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 1) std::_Exit(3);
      try {
        auto store = SqliteStore::open(file);
        store->setInt("child", round);
        // _Exit runs no destructors: the child's store is not closed in an orderly way, so its
        // value must already be in the file, and its copies of the parent's objects, the temporary
        // folder among them, are left alone.
        std::_Exit(store->getInt("child", -1) == round ? 0 : 1);
      } catch (const std::exception& e) {
        std::cerr << "child: " << e.what() << "\n";
        std::_Exit(2);
      }
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // An exception is kept as text and checked later, so that the child is always waited for
    // first.
    std::string failure;
    try {
      auto store = SqliteStore::open(file);
      store->setInt("parent", round);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    EXPECT_EQ(failure, "") << "round " << round;
    // With a damaged start one copy is right; two would mean that the slower process moved the
    // fresh store as well.
    EXPECT_EQ(damagedCopies(dir.path()).size(), damagedExpected) << "round " << round;
    auto store = SqliteStore::open(file);
    EXPECT_EQ(store->getInt("child", -1), round) << "round " << round;
    EXPECT_EQ(store->getInt("parent", -1), round) << "round " << round;
    // One failing round is enough; going on would only repeat the report.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(SqliteStoreRace, TwoCopiesMakingAFreshStoreKeepEachOthersWrites) {
  testing_support::TraceRecorder trace;
  raceTwoCopies([](const fs::path&) {}, 0);
  // Covers the parent only: the child records into its own copy of the memory.
  EXPECT_THAT(trace.logs(), IsEmpty());
}

TEST(SqliteStoreRace, TwoCopiesFindingADamagedStoreMoveItAsideOnce) {
  // Either process may be the one that moves the file, so the number of copies is checked and not
  // the parent's log.
  raceTwoCopies([](const fs::path& file) { writeBytes(file, std::string(4096, '\x5a')); }, 1);
}
