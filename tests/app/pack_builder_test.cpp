// --make-pack runs in a program of its own (app/pack_builder.h): the game's start loads none of
// the photo libraries, the game hands --make-pack over to that program wherever the two are laid
// out as a build or an install lays them, and says where it looked when the program is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kGame = PQ_BINARY;
const fs::path kBuilder = kGame.parent_path() / "pitchquiz-make-pack";

// The libraries the dynamic loader loads for `command`, by file name ("libvips.so.42").
std::set<std::string> loadedLibraries(const std::string& command) {
  TempDir io;
  const std::string cmd = "LD_DEBUG=libs " + command + " >/dev/null 2>" + (io / "libs.txt") + " </dev/null";
  EXPECT_NE(std::system(cmd.c_str()), -1);
  std::ifstream in(io / "libs.txt");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find("file="); at != std::string::npos)
      names.insert(fs::path(line.substr(at + 5, line.find_first_of(" \t[", at + 5) - at - 5)).filename().string());
  return names;
}

// Two photos and a roster of two: not a pack that can be played (it has 2 players, not 1000),
// but one the builder makes and checks.
void twoPhotos(const TempDir& work) {
  fs::create_directories(work.path() / "photos");
  for (const char* id : {"1", "2"})
    fs::copy_file(fs::path(PQ_CONTENT_DIR) / "players" / (std::string(id) + ".webp"),
                  work.path() / "photos" / (std::string(id) + ".webp"));
  std::ofstream(work / "roster.csv") << "name\nAli Veli\nBob Smith\n";
}

std::string makePackArgs(const TempDir& work) {
  return "--make-pack " + (work / "roster.csv") + " " + (work / "photos") + " " + (work / "out");
}

RunResult runProgram(const fs::path& program, const std::string& args) {
  TempDir io;
  const std::string cmd = program.string() + " " + args + " >" + (io / "out.txt") + " 2>" + (io / "err.txt") + " </dev/null";
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(io / "out.txt");
  r.err = readFile(io / "err.txt");
  return r;
}

TEST(PackBuilder, TheGamesStartLoadsNoPhotoLibraryAndThePackBuilderDoes) {
  const auto loads = [](const std::set<std::string>& names, const std::string& stem) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.starts_with(stem + "."); });
  };
  const std::set<std::string> game = loadedLibraries(kGame.string() + " --version");
  ASSERT_TRUE(loads(game, "libSDL2-2")) << "the loader's report is not what this test reads";
  // Nor the picture codecs SDL2_image links (loaded when a shot is written, platform/sdl/picture_writer.h).
  for (const char* photoLibrary : {"libvips", "libgobject-2", "libgio-2", "libcairo", "libgsf-1", "libexif",
                                   "libSDL2_image-2", "libjpeg", "libtiff", "libwebp", "libuchardet"})
    EXPECT_FALSE(loads(game, photoLibrary)) << "the game's start loads " << photoLibrary;
  const std::set<std::string> builder = loadedLibraries(kBuilder.string() + " --version");
  EXPECT_TRUE(loads(builder, "libvips"));
  EXPECT_TRUE(loads(builder, "libuchardet")) << "the roster's code page is guessed by the builder alone";
}

TEST(PackBuilder, MakePackIsHandedToTheBuilderInTheBuildTreeAndInAnInstall) {
  // The build tree: the builder beside the game.
  TempDir work;
  twoPhotos(work);
  const RunResult built = runProgram(kGame, makePackArgs(work));
  EXPECT_EQ(built.exitCode, 2) << "two players are no pack the game can play: " << built.err;
  EXPECT_THAT(built.err, HasSubstr("pitchquiz: make-pack: wrote " + (work / "out") + ": 2 players"));
  EXPECT_TRUE(fs::exists(work.path() / "out" / "players" / "2.png"));
  EXPECT_THAT(built.out, HasSubstr("rule 2 (exactly 1000 entries): found 2"));

  // An install: <prefix>/games/pitchquiz, <prefix>/libexec/pitchquiz/pitchquiz-make-pack and
  // the data in <prefix>/share/pitchquiz, which the builder finds from its own place (the
  // game's scene gives the names' room: without it the check says "not checked").
  TempDir prefix, work2;
  twoPhotos(work2);
  fs::create_directories(prefix.path() / "games");
  fs::create_directories(prefix.path() / "libexec" / "pitchquiz");
  fs::create_directories(prefix.path() / "share" / "pitchquiz");
  fs::copy_file(kGame, prefix.path() / "games" / "pitchquiz");
  fs::copy_file(kBuilder, prefix.path() / "libexec" / "pitchquiz" / "pitchquiz-make-pack");
  fs::create_directory_symlink(PQ_CONTENT_DIR, prefix.path() / "share" / "pitchquiz" / "content");
  fs::create_directory_symlink(kGame.parent_path() / "scenes", prefix.path() / "share" / "pitchquiz" / "scenes");
  const RunResult installed = runProgram(prefix.path() / "games" / "pitchquiz", makePackArgs(work2));
  EXPECT_EQ(installed.exitCode, 2) << installed.err;
  EXPECT_THAT(installed.err, HasSubstr("pitchquiz: make-pack: wrote " + (work2 / "out") + ": 2 players"));
  const auto sameWords = [](std::string out, const std::string& work) {
    for (std::size_t at; (at = out.find(work)) != std::string::npos;) out.replace(at, work.size(), "WORK");
    return out;
  };
  EXPECT_EQ(sameWords(installed.out, work2.str()), sameWords(built.out, work.str()));
  EXPECT_THAT(installed.out, Not(HasSubstr("not checked")));
}

TEST(PackBuilder, AGameWithoutItsBuilderSaysWhereItLookedAndMakesNothing) {
  TempDir prefix, work;
  twoPhotos(work);
  fs::create_directories(prefix.path() / "games");
  fs::copy_file(kGame, prefix.path() / "games" / "pitchquiz");
  const RunResult r = runProgram(prefix.path() / "games" / "pitchquiz", makePackArgs(work));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_THAT(r.err, HasSubstr("pitchquiz: make-pack: the pack builder is not installed; it is looked for at"));
  EXPECT_THAT(r.err, HasSubstr((prefix.path() / "libexec" / "pitchquiz" / "pitchquiz-make-pack").string()));
  EXPECT_THAT(r.err, HasSubstr((prefix.path() / "games" / "pitchquiz-make-pack").string()));
  EXPECT_FALSE(fs::exists(work.path() / "out"));

  // One that is there but cannot run is named with the reason.
  const fs::path broken = prefix.path() / "games" / "pitchquiz-make-pack";
  std::ofstream(broken) << "not a program\n";
  fs::permissions(broken, fs::perms::owner_read | fs::perms::owner_write);
  const RunResult cannot = runProgram(prefix.path() / "games" / "pitchquiz", makePackArgs(work));
  EXPECT_EQ(cannot.exitCode, 2);
  EXPECT_THAT(cannot.err, HasSubstr("pitchquiz: make-pack: the pack builder cannot be started:\n  " + broken.string() +
                                    ": Permission denied"));
}

}  // namespace
}  // namespace app_test
