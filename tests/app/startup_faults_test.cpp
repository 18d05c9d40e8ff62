// Scene files that cannot be played, found at start with a message naming the file and what is
// wrong with it (exit code 2), and so is a program away from its data; the driver telling an unreadable stored value from an absent
// one; and a standard stream closed by the caller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include "build_settings.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct SceneCase {
  const char* what;
  std::function<void(const TempDir&)> spoil;  // given a copy of the game's scenes
  std::string (*says)(const TempDir&);
};

void replaceFirst(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = readFile(file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  std::ofstream(file, std::ios::binary) << text.replace(at, from.size(), to);
}

// An object nested `levels` deep before the scene's first object.
void nestDeep(const std::string& file, int levels) {
  std::string deep;
  for (int i = 0; i < levels; ++i) deep += R"({"name": "Deep", "children": [)";
  deep += R"({"name": "Leaf"})";
  for (int i = 0; i < levels; ++i) deep += "]}";
  replaceFirst(file, R"("objects": [)", R"("objects": [)" + deep + ",");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void makeFifo(const std::string& file) {
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
}

TEST(StartupFaults, ASceneFolderThatCannotBePlayedStopsTheGameAtStart) {
  const std::vector<SceneCase> cases{
      {"an index too large", [](const TempDir& s) { fs::copy_file(s / "2-game.json", s / "99999999999-x.json"); },
       [](const TempDir& s) { return "the scene index of " + (s / "99999999999-x.json") + " is too large"; }},
      {"a folder for a scene", [](const TempDir& s) { fs::remove(s / "1-menu.json"); fs::create_directory(s / "1-menu.json"); },
       [](const TempDir& s) { return "the scene file " + (s / "1-menu.json") + " is a folder"; }},
      {"a symbolic link loop", [](const TempDir& s) { fs::remove(s / "1-menu.json"); fs::create_symlink(s / "1-menu.json", s / "1-menu.json"); },
       [](const TempDir& s) { return "the scene file " + (s / "1-menu.json") + " is a symbolic link loop"; }},
      {"no game scene", [](const TempDir& s) { fs::remove(s / "2-game.json"); },
       [](const TempDir& s) { return "no game scene (2-<name>.json) in " + s.str(); }},
      {"no menu scene", [](const TempDir& s) { fs::remove(s / "1-menu.json"); },
       [](const TempDir& s) { return "no menu scene (1-<name>.json) in " + s.str(); }},
      // The roster check at start reads the game scene's answer labels before the loader does.
      {"objects nested 100,000 deep", [](const TempDir& s) { nestDeep(s / "2-game.json", 100'000); },
       [](const TempDir& s) { return "scene " + (s / "2-game.json") + ": nests lists and objects deeper than 160 levels"; }},
      {"a name that is no text", [](const TempDir& s) { replaceFirst(s / "2-game.json", R"("name": "GameScreen")", R"("name": 7)"); },
       [](const TempDir& s) { return "scene " + (s / "2-game.json") + ": field 'name': every object needs a non-empty name"; }},
      // Neither the roster check nor the loader waits on a FIFO or reads a device without end.
      {"a FIFO for the game scene", [](const TempDir& s) { makeFifo(s / "2-game.json"); },
       [](const TempDir& s) { return "scene " + (s / "2-game.json") + ": is a FIFO, not a regular file"; }},
      {"a FIFO for the splash", [](const TempDir& s) { makeFifo(s / "0-splash.json"); },
       [](const TempDir& s) { return "scene " + (s / "0-splash.json") + ": is a FIFO, not a regular file"; }},
      {"a link to /dev/zero", [](const TempDir& s) { fs::remove(s / "1-menu.json"); fs::create_symlink("/dev/zero", s / "1-menu.json"); },
       [](const TempDir& s) { return "scene " + (s / "1-menu.json") + ": is a character device, not a regular file"; }},
      {"a scene of 5 MiB", [](const TempDir& s) { std::ofstream(s / "1-menu.json", std::ios::app) << std::string(5 << 20, ' '); },
       [](const TempDir& s) { return "scene " + (s / "1-menu.json") + ": is larger than 4 MiB"; }},
  };
  for (const SceneCase& c : cases) {
    TempDir data, scenes;
    for (auto& e : fs::directory_iterator(std::string(build_settings::assetsDir) + "/scenes"))
      fs::copy_file(e.path(), scenes.path() / e.path().filename());
    c.spoil(scenes);
    RunResult r = runGame("--headless --scenes " + scenes.str() + " --data-dir " + data.str(), "advance 3\n",
                          "timeout -s KILL 60");
    EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "pitchquiz: " + c.says(scenes) + "\n") << c.what;
    EXPECT_TRUE(r.of("scene").empty()) << c.what << ": nothing should start";
  }
}

// A program away from its data names every place it looked in and why each failed (it named a
// file of the first place, which need not exist, as missing); one beside its data plays.
TEST(StartupFaults, AProgramAwayFromItsDataNamesThePlacesItTried) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> lay;  // given the program's folder
    std::string (*says)(const fs::path&);      // given the folder above it
  } cases[] = {
      {"no data at all", [](const fs::path&) {},
       [](const fs::path& top) {
         return (top / "share/pitchquiz/content").string() + " (No such file or directory), " +
                (top / "bin/content").string() + " (No such file or directory)";
       }},
      {"content without scenes beside it, a file for the installed place",
       [](const fs::path& bin) {
         fs::create_directory(bin / "content");
         fs::create_directories(bin.parent_path() / "share/pitchquiz");
         std::ofstream(bin.parent_path() / "share/pitchquiz/content") << "x";
       },
       [](const fs::path& top) {
         return (top / "share/pitchquiz/content").string() + " (not a folder), " + (top / "bin/scenes").string() +
                " (No such file or directory)";
       }},
  };
  for (const auto& c : cases) {
    TempDir top, data;
    const fs::path bin = top.path() / "bin";
    const std::string game = copyOfGame(bin, /*withData=*/false);
    c.lay(bin);
    std::ofstream(top / "script.txt") << "advance 3\n";
    const int code = std::system((game + " --headless --data-dir " + data.str() + " --script " + (top / "script.txt") +
                                  " >/dev/null 2>" + (top / "err.txt")).c_str());
    EXPECT_EQ(WEXITSTATUS(code), 2) << c.what;
    EXPECT_EQ(readFile(top / "err.txt"),
              "pitchquiz: the game's own data (its content and scenes folders) is not beside the program; tried " +
                  c.says(top.path()) + "\n")
        << c.what;
  }
  TempDir top, data;
  const std::string game = copyOfGame(top.path() / "bin");
  std::ofstream(top / "script.txt") << "advance 3\n";
  const int code = std::system((game + " --headless --data-dir " + data.str() + " --script " + (top / "script.txt") +
                                " >/dev/null 2>" + (top / "err.txt")).c_str());
  EXPECT_EQ(WEXITSTATUS(code), 0) << readFile(top / "err.txt");
}

TEST(StartupFaults, TheDriverTellsAnUnreadableStoredValueFromAnAbsentOne) {
  TempDir data;
  ASSERT_EQ(runGame("--headless --data-dir " + data.str(), "").exitCode, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "progress.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO kv VALUES('big', 9999999999, NULL);"
                         "INSERT INTO kv VALUES('real', 2.5, NULL);"
                         "INSERT INTO kv VALUES('blob', NULL, x'00ff');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  RunResult r = runGame("--headless --data-dir " + data.str(), "store big\nstore real\nstore blob\nstore nothing\nstore GAMEOPENCOUNT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.of("value"), ::testing::ElementsAre("big unreadable (the integer 9999999999 is out of range)",
                                                    "real unreadable (the row holds a real number and nothing)",
                                                    "blob unreadable (the row holds nothing and a blob)",
                                                    "nothing absent", "GAMEOPENCOUNT=2"));
}

// A standard input the caller closed: the script is not read from the lock file, which would
// otherwise take its number.
TEST(StartupFaults, AClosedStandardInputTakesNoFileOfTheGame) {
  TempDir data, io;
  const int code = std::system((std::string(PQ_BINARY) + " --headless --data-dir " + data.str() + " --script - <&- 2>" +
                                (io / "err.txt")).c_str());
  EXPECT_EQ(WEXITSTATUS(code), 0) << readFile(io / "err.txt");
  EXPECT_EQ(readFile(io / "err.txt"), "");
}

// The pack check reads the game scene for its answer labels and photo box: a scene it cannot
// take leaves the names' fit unchecked, said as a warning, and the check goes on (it waited for
// ever on a FIFO, and a scene nested 100,000 deep overflowed its stack).
TEST(StartupFaults, TheContentCheckTakesNoHarmFromAGameSceneItCannotRead) {
  const std::vector<SceneCase> cases{
      {"a FIFO", [](const TempDir& s) { makeFifo(s / "2-game.json"); },
       [](const TempDir& s) { return (s / "2-game.json") + " is a FIFO, not a regular file"; }},
      {"a link to /dev/zero", [](const TempDir& s) { fs::remove(s / "2-game.json"); fs::create_symlink("/dev/zero", s / "2-game.json"); },
       [](const TempDir& s) { return (s / "2-game.json") + " is a character device, not a regular file"; }},
      {"objects nested 100,000 deep", [](const TempDir& s) { nestDeep(s / "2-game.json", 100'000); },
       [](const TempDir& s) { return (s / "2-game.json") + " nests too deep"; }},
  };
  for (const SceneCase& c : cases) {
    TempDir scenes;
    for (auto& e : fs::directory_iterator(std::string(build_settings::assetsDir) + "/scenes"))
      fs::copy_file(e.path(), scenes.path() / e.path().filename());
    c.spoil(scenes);
    RunResult r = runGame("--check-content " + std::string(PQ_CONTENT_DIR) + " --scenes " + scenes.str(), "",
                          "timeout -s KILL 120");
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr("rule 8 (every name fits its answer button): not checked: " + c.says(scenes) + "\n"))
        << c.what;
  }
}

// What stands where a script belongs and is none: said in one short line, exit code 1. A line
// without end (/dev/zero, a file with no line ends) is refused at its limit, never held whole
// or echoed back; a folder is said before anything starts. The trace an output refuses fails
// the run as well.
TEST(StartupFaults, WhatIsNoScriptEndsTheRunWithOneShortLine) {
  TempDir data, io;
  const std::string endless = io / "endless.txt";
  std::ofstream(endless) << "advance 1\n" << std::string(200'000, 'x');
  const struct {
    std::string script, says;
    bool starts;
  } cases[] = {
      {io.str(), "pitchquiz: the script " + io.str() + " is a folder\n", false},
      {"/dev/zero", "pitchquiz: script line 1: longer than 65536 bytes; a line holds one command\n", true},
      {endless, "pitchquiz: script line 2: longer than 65536 bytes; a line holds one command\n", true},
  };
  for (const auto& c : cases) {
    // A memory limit, so that a run which holds the endless line fails here rather than
    // taking the machine's memory (not for a sanitized game, which reserves far more at start).
    const int code = std::system((std::string(kSanitized ? "" : "ulimit -v 2000000; ") + "timeout -s KILL 60 " +
                                  std::string(PQ_BINARY) +
                                  " --headless --data-dir " + data.str() + " --script " + c.script + " >" +
                                  (io / "out.txt") + " 2>" + (io / "err.txt"))
                                     .c_str());
    EXPECT_EQ(WEXITSTATUS(code), 1) << c.script;
    EXPECT_EQ(readFile(io / "err.txt"), c.says) << c.script;
    EXPECT_EQ(readFile(io / "out.txt").find(" scene 0") != std::string::npos, c.starts) << c.script;
  }
  std::ofstream(io / "script.txt") << "advance 3\n";
  const int full = std::system((std::string(PQ_BINARY) + " --headless --data-dir " + data.str() + " --script " +
                                (io / "script.txt") + " >/dev/full 2>" + (io / "err.txt"))
                                   .c_str());
  EXPECT_EQ(WEXITSTATUS(full), 1);
  EXPECT_EQ(readFile(io / "err.txt"), "pitchquiz: the trace could not be written to standard output\n");
}

}  // namespace
}  // namespace app_test
