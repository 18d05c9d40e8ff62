// Which files of a scene folder the game takes for scenes, and at which index: INDEX-NAME.json,
// NAME of letters, digits, '_' and '-'; anything else in the folder is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/game.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

TEST(SceneFiles, OnlyIndexDashNameDotJsonCountsAsAScene) {
  // (Its own for each test program: the sanitized suite may run it beside ctest's.)
  const fs::path dir = fs::path(::testing::TempDir()) / ("pq-scene-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* const taken[] = {"0-splash.json", "12-a_b-C9.json", "3-1-x.json", "007-menu.json"};
  const char* const ignored[] = {"1-.json",       "-menu.json",      "1menu.json",  "1-menu.json.bak", "1-me nu.json",
                                 "1-menu.JSON",   "a1-menu.json",    "1-menu.json~", "1-menu.jsonx",   "1-mé.json",
                                 "4-menu.js",     ".json",           "5-",          "6-a.b.json"};
  for (const char* name : taken) std::ofstream(dir / name) << "{}";
  for (const char* name : ignored) std::ofstream(dir / name) << "{}";

  const std::map<int, std::string> found = app::findSceneFiles(dir.string());
  const std::map<int, std::string> expected = {{0, (dir / "0-splash.json").string()},
                                               {12, (dir / "12-a_b-C9.json").string()},
                                               {3, (dir / "3-1-x.json").string()},
                                               {7, (dir / "007-menu.json").string()}};
  EXPECT_EQ(found, expected);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace app_test
