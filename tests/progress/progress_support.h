#pragma once
// Shared by the progress tests: a temp folder, a content pack on disk, a store that records the
// order of its writes and saves, and the door to utilityEngine's private operations.
#include "tests/support/temp_dir.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "core/platform.h"
#include "progress/utility_engine.h"
#include "tests/support/fakes.h"

struct utilityEngineTestAccess {
  static void INIT_PLAYERS(utilityEngine& u) { u.INIT_PLAYERS(); }
  static void PRINT_ALL_PLAYERS(const utilityEngine& u) { u.PRINT_ALL_PLAYERS(); }
  static void CHECK_SAME(const utilityEngine& u) { u.CHECK_SAME(); }
  static std::string GET_RANDOM_STR(int start, int end) { return utilityEngine::GET_RANDOM_STR(start, end); }
};

namespace progress_test {

namespace fs = std::filesystem;

using TempDir = testing_support::TempDir;

inline void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// "Player Aaa", "Player Aab", ...: plain names, all different.
inline std::string testName(int id) {
  std::string code{char('A' + id / 676 % 26), char('a' + id / 26 % 26), char('a' + id % 26)};
  return "Player " + code;
}

// Roster lines "id<TAB>name" for ids 1..count.
inline std::vector<std::string> rosterLines(int count = 1000) {
  std::vector<std::string> lines;
  for (int id = 1; id <= count; ++id) lines.push_back(std::to_string(id) + "\t" + testName(id));
  return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// The demo roster the game ships.
inline fs::path assetsDir() { return build_settings::assetsDir; }

// Keeps values like MemoryStore and logs "KEY=VALUE" for each write and "save" for each save,
// into a list the test may share with other recorders (the rate event hook).
class RecordingStore final : public core::Store {
 public:
  explicit RecordingStore(std::vector<std::string>& log) : log_(log) {}
  testing_support::MemoryStore values;

  int getInt(std::string_view key, int def) override { return values.getInt(key, def); }
  void setInt(std::string_view key, int value) override {
    values.setInt(key, value);
    log_.push_back(std::string(key) + "=" + std::to_string(value));
  }
  std::string getText(std::string_view key, std::string_view def) override { return values.getText(key, def); }
  void setText(std::string_view key, std::string_view value) override {
    values.setText(key, value);
    log_.push_back(std::string(key) + "=" + std::string(value));
  }
  void save() override { log_.push_back("save"); }

 private:
  std::vector<std::string>& log_;
};

// A store, a random source, a content folder holding a roster, and a trace, installed as the
// platform for one test.
class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() { writeRoster(joinLines(rosterLines())); }
  ~ProgressTest() override { progress::setRateShowEventSender({}); }

  void writeRoster(const std::string& text) { writeFile(dir.path() / "roster.tsv", text); }
  // Writes since the last call, then forgets them.
  std::vector<std::string> takeOps() { return std::exchange(ops, {}); }

  TempDir dir;
  std::vector<std::string> ops;
  RecordingStore store{ops};
  testing_support::ScriptedRandom random;
  testing_support::FakeResources resources{dir.path()};
  testing_support::TraceRecorder trace;
  testing_support::PlatformScope scope{[this] {
    core::Platform p;
    p.store = &store;
    p.random = &random;
    p.resources = &resources;
    return p;
  }()};
};

}  // namespace progress_test
