/*
 * Checks which of two folders SdlResources takes each sprite and sound from. The fixture puts
 * files in the right folder and decoys in the wrong one, so a lookup that falls back to the other
 * folder is caught. The last test covers how the current resources are found through
 * core::platform().
 */
#include "platform/sdl/resources.h"

#include <gtest/gtest.h>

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
  // "8" exists only in the game folder and "pack_only" only in the pack, so both must fail. The
  // name with "../" would lead from the ui folder to a file that does exist, so it has to be
  // refused for its form.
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
  // Neither background.png nor coin.wav is created by the fixture: these calls only build a path
  // and do not need the file to exist.
  EXPECT_EQ(res.spriteFile("background"), game / "ui/background.png");
  EXPECT_EQ(res.clipFile("coin"), game / "sounds/coin.wav");
}

TEST_F(SdlResourcesTest, TheGamesOwnContentServesAsPackToo) {
  // With one folder in both roles the portrait "8" is found, while "7" lies only in the separate
  // pack.
  SdlResources res(game.str(), game.str());
  EXPECT_TRUE(res.loadSprite("8"));
  EXPECT_FALSE(res.loadSprite("7"));
  EXPECT_TRUE(res.loadSprite("button_normal"));
}

TEST_F(SdlResourcesTest, TheRendererAndMixerFindTheProcesssResources) {
  SdlResources res(pack.str(), game.str());
  core::platform().resources = &res;
  EXPECT_EQ(platform_sdl::currentMediaFiles(), &res);
  // Also keeps the process-wide pointer from outliving the local res.
  core::platform().resources = nullptr;
  EXPECT_EQ(platform_sdl::currentMediaFiles(), nullptr);
}

}  // namespace
