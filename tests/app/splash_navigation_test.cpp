// The splash, the music and the menu's links, through the real scenes.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// The script reads the counter at 1.99 s and then runs on to 2.49 s, so the 2 s mark falls inside
// the second advance and the order of the trace lines shows what came before it.
TEST(Splash, OpensTheMenuAtTwoSecondsWithTheMusicStartedInThatStep) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(), "advance 1.99\nstore GAMEOPENCOUNT\nadvance 0.5\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Counted at the first frame, before the menu shows.
  EXPECT_EQ(r.value("GAMEOPENCOUNT"), "1");
  const int music = r.find("music", "music");
  const int menu = r.find("scene", "1");
  // Both positions must be real before they index the trace below, since find gives -1 for no
  // match; menu > music >= 0 covers the menu's as well.
  ASSERT_GE(music, 0);
  ASSERT_GT(menu, music);
  EXPECT_EQ(r.trace[music].time, "2.000");
  EXPECT_EQ(r.trace[menu].time, "2.000");
  EXPECT_LT(r.find("value", "GAMEOPENCOUNT=1"), music);  // nothing before 2 s
  // The carrier was activated in the same step, just before the load.
  EXPECT_EQ(r.trace[r.find("active", "BackgroundMusic 1")].time, "2.000");
}

// Both launches share one data directory, the only thing carried from one process to the next, so
// the second can read 2 only if the first one's count was stored.
TEST(Splash, CountsEveryLaunch) {
  TempDir data;
  for (int launch = 1; launch <= 2; ++launch) {
    // Read before the menu: from the second launch on the menu's rate prompt counts once more.
    RunResult r = runGame("--headless --data-dir " + data.str(), "advance 1\nstore GAMEOPENCOUNT\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.value("GAMEOPENCOUNT"), std::to_string(launch));
  }
}

// The first advance passes the 2 s splash, because the buttons tapped next belong to the menu.
// Each later 0.1 s leaves frames for the scene change that the tap before it asked for.
TEST(Navigation, LinksAndScenesFromTheMenuAndBackWithoutTheSplash) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.1\n"
                        "tap ButtonRate\n"
                        "tap ButtonMoreGames\n"
                        "tap ButtonStart\n"
                        "advance 0.1\n"
                        "tap @actionHome\n"
                        "advance 0.1\n"
                        "store GAMEOPENCOUNT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.of("url"), (std::vector<std::string>{"market://details?id=org.pitchquiz.game",
                                                   "market://search?q=pub:pitchquiz.io"}));
  // Splash, menu, game, menu: a second "0" would mean that going home led through the splash
  // again.
  EXPECT_EQ(r.of("scene"), (std::vector<std::string>{"0", "1", "2", "1"}));
  // Home again: no second launch count, and the music was not restarted.
  EXPECT_EQ(r.value("GAMEOPENCOUNT"), "1");
  EXPECT_EQ(r.of("music").size(), 1u);
}

TEST(Screenshot, ShotWritesAPictureOfTheScreen) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(), "shot " + (data / "splash.png") + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string png = readFile(data / "splash.png");
  // This must stop the test on an empty file, because substr(1, 3) throws when the text is shorter
  // than its start position.
  ASSERT_GT(png.size(), 1000u);
  // A PNG file opens with one non-text byte and then these three letters, hence the offset of 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

TEST(SignIn, AFailedSignInIsRememberedAndTheNextLaunchDoesNotTry) {
  TempDir data;
  RunResult first = runGame("--headless --data-dir " + data.str(), "signin fail\nadvance 2.2\nstore GAMECENTER1\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.of("services"), std::vector<std::string>{"signin"});
  EXPECT_EQ(first.value("GAMECENTER1"), "1");
  EXPECT_NE(first.find("log", "Authentication failed"), -1);

  RunResult second = runGame("--headless --data-dir " + data.str(), "advance 2.2\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // No "signin fail" is given this time, so an attempt would still show as a "signin" line; an
  // empty list means that none was made, not merely that none succeeded.
  EXPECT_TRUE(second.of("services").empty());
}

TEST(SignIn, AHeldSignInCompletesOnlyWhenReleased) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "signin hold\nadvance 3\nstore GAMECENTER1\nsignin release\nadvance 0.1\nstore GAMECENTER1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int release = r.find("log", "Authentication successful");
  ASSERT_NE(release, -1);
  // At 60 frames a second the 3 s advance ends on frame 180, and frame 181 falls at 181/60 =
  // 3.0167 s, printed as 3.017.
  EXPECT_EQ(r.trace[release].time, "3.017");  // the first frame after the release
  EXPECT_EQ(r.value("GAMECENTER1"), "0");
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

TEST(Singletons, AMenuThatCarriesItsOwnPlayerAndMusicKeepsTheFirst) {
  TempDir data, scenes;
  // The real splash supplies the first sound player and music; the menu written next brings a
  // second of each, with another clip, to be turned away.
  std::filesystem::copy_file(std::string(build_settings::assetsDir) + "/scenes/0-splash.json", scenes / "0-splash.json");
  std::ofstream(scenes / "1-menu.json") << R"j({"objects": [
    {"name": "SoundPlayer2", "audio": {}, "components": [{"class": "soundsEngine", "soundToPlay": ["coin"]}]},
    {"name": "Music2", "audio": {"clip": "winner", "loop": true, "playOnAwake": true}, "components": [{"class": "bgSound"}]},
    {"name": "Menu", "components": [{"class": "mainEngine"}]},
    {"name": "Play", "button": {"onClick": "mainEngine.actionStartGame()"}}
  ]})j";
  // A folder without a 2-<name>.json is refused at start, so even an empty game scene is needed,
  // and Play has somewhere to go.
  std::ofstream(scenes / "2-game.json") << R"j({"objects": []})j";
  RunResult r = runGame("--headless --scenes " + scenes.str() + " --data-dir " + data.str(),
                        "advance 2.1\ndump\ntap Play\nadvance 0.1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.of("music"), std::vector<std::string>{"music"});  // the newcomer's music never started
  // The dump is taken at 2.1 s, with the menu open and before Play leaves it, so a missing
  // duplicate was dropped on loading and not by a later scene change. If there is no dump line,
  // at(0) throws and the test fails.
  const std::string dump = r.of("dump").at(0);
  EXPECT_EQ(dump.find("SoundPlayer2"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Music2"), std::string::npos) << dump;
  // Effects keep playing, through the first player: the click of Play.
  EXPECT_EQ(r.of("sound"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

TEST(Scenes, AWrongReferenceStopsTheGameAtStartNamingFileObjectAndField) {
  TempDir data, scenes;
  std::filesystem::copy_file(std::string(build_settings::assetsDir) + "/scenes/0-splash.json", scenes / "0-splash.json");
  // No object called "Nowhere" exists in this scene. The fault sits in the menu, not in the
  // splash, so that the test can tell a check at start from one made when the scene opens.
  std::ofstream(scenes / "1-menu.json")
      << R"j({"objects": [{"name": "Boot", "components": [{"class": "gameSplash", "bgSound": "Nowhere"}]}]})j";
  std::ofstream(scenes / "2-game.json") << R"j({"objects": []})j";
  RunResult r = runGame("--headless --scenes " + scenes.str() + " --data-dir " + data.str(), "advance 3\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("1-menu.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'Boot'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'gameSplash.bgSound'"), std::string::npos) << r.err;
  // Even scene 0, whose own file is the game's real one, is not entered: the menu's fault is found
  // before the first scene opens, not at 2 s when the menu would load.
  EXPECT_TRUE(r.of("scene").empty()) << "nothing should start";
}

}  // namespace
}  // namespace app_test
