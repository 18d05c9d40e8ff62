/*
 * Checks how sprite and clip names turn into files across two folders, one for a content pack and
 * one for the game. The fixture fills both before each test and puts some files on the side where
 * they must not be found. Each test then builds SdlResources over the two paths and asks for a
 * path, a loaded resource, or the process-wide pointer to it.
 */
#include "platform/sdl/resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/platform.h"
#include "sdl_fixtures.h"

namespace {

using platform_sdl::SdlResources;
using sdl_test::TempDir;

class SdlResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const core::Color grey{128, 128, 128, 255};
    sdl_test::writePng(pack / "players/7.png", 4, 4, grey, grey);
    sdl_test::writePng(pack / "players/1000.png", 4, 4, grey, grey);
    sdl_test::writePng(pack / "ui/pack_only.png", 4, 4, grey, grey);  // a pack never supplies UI
    sdl_test::writePng(game / "players/8.png", 4, 4, grey, grey);      // nor does the game supply portraits
    sdl_test::writePng(game / "ui/button_normal.png", 4, 4, grey, grey);
    sdl_test::writeWav(game / "sounds/menu.wav", 0.05);
    sdl_test::writeWav(pack / "sounds/card.wav", 0.05);
  }
  TempDir pack, game;
};

TEST_F(SdlResourcesTest, PortraitsComeFromThePackAndEverythingElseFromTheGame) {
  SdlResources res(pack.str(), game.str());
  // The name "../ui/button_normal" joined to the game's ui folder would reach the PNG written in
  // SetUp, so finding nothing there means the name is refused, not that a file is absent.
  const std::pair<const char*, bool> sprites[] = {
      {"7", true},  {"1000", true}, {"8", false},           {"button_normal", true},
      {"pack_only", false}, {"frame_hint", false}, {"", false}, {"../ui/button_normal", false},
  };
  for (auto [name, found] : sprites) {
    const core::Sprite s = res.loadSprite(name);
    EXPECT_EQ(static_cast<bool>(s), found) << '"' << name << '"';
    if (found) {
      EXPECT_EQ(s.name, name);
    }
  }
  const std::pair<const char*, bool> clips[] = {{"menu", true}, {"card", false}, {"winner", false}, {"", false}};
  for (auto [name, found] : clips) {
    const core::Clip c = res.loadClip(name);
    EXPECT_EQ(static_cast<bool>(c), found) << '"' << name << '"';
    if (found) {
      EXPECT_EQ(c.name, name);
    }
  }
  EXPECT_EQ(res.contentDir(), pack.str());
  EXPECT_EQ(res.spriteFile("7"), pack / "players/7.png");
  // Neither background.png nor coin.wav was written: a missing file still gets a path, with .png
  // and .wav as the default endings.
  EXPECT_EQ(res.spriteFile("background"), game / "ui/background.png");
  EXPECT_EQ(res.clipFile("coin"), game / "sounds/coin.wav");
}

TEST_F(SdlResourcesTest, AFileIsFoundWhateverItsKind) {
  // Creates no folders, so it relies on SetUp having made players, ui and sounds.
  auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
  touch(pack / "players/9.webp");
  touch(pack / "players/10.jpg");
  touch(game / "ui/logo.webp");
  touch(game / "sounds/music.ogg");
  touch(game / "sounds/menu.ogg");  // beside menu.wav: the smaller, compressed one is played
  SdlResources res(pack.str(), game.str());
  EXPECT_EQ(res.spriteFile("9"), pack / "players/9.webp");
  EXPECT_EQ(res.spriteFile("10"), pack / "players/10.jpg");
  EXPECT_EQ(res.spriteFile("7"), pack / "players/7.png");
  EXPECT_EQ(res.spriteFile("logo"), game / "ui/logo.webp");
  EXPECT_EQ(res.clipFile("music"), game / "sounds/music.ogg");
  EXPECT_EQ(res.clipFile("menu"), game / "sounds/menu.ogg");
  // The file holds one letter and no audio, so loading a clip does not depend on decoding it.
  EXPECT_TRUE(res.loadClip("music"));
  // A page names a file it has not fetched yet as its site carries it.
  SdlResources page(pack.str(), game.str(), ".webp");
  // The third argument is only a fallback: 11 exists nowhere and gets .webp, while 7 exists as a
  // PNG and keeps its ending.
  EXPECT_EQ(page.spriteFile("11"), pack / "players/11.webp");
  EXPECT_EQ(page.spriteFile("house_rewarded"), game / "ui/house_rewarded.webp");
  EXPECT_EQ(page.spriteFile("7"), pack / "players/7.png");
}

TEST_F(SdlResourcesTest, TheGamesOwnContentServesAsPackToo) {
  SdlResources res(game.str(), game.str());
  EXPECT_TRUE(res.loadSprite("8"));
  EXPECT_FALSE(res.loadSprite("7"));
  EXPECT_TRUE(res.loadSprite("button_normal"));
}

TEST_F(SdlResourcesTest, TheRendererAndMixerFindTheProcesssResources) {
  SdlResources res(pack.str(), game.str());
  core::platform().resources = &res;
  EXPECT_EQ(platform_sdl::currentMediaFiles(), &res);
  // Cleared before res goes out of scope, or later tests in the process would see a dangling
  // pointer.
  core::platform().resources = nullptr;
  EXPECT_EQ(platform_sdl::currentMediaFiles(), nullptr);
}

}  // namespace
