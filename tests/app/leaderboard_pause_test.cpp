// The scene waits under the leaderboard display: the menu's mover stands still and the game asks
// for no frames while it is up (work posted from other threads still runs), and it all goes on
// once the display closes. And what holds while the window is out of sight.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/clock.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#include "tests/support/temp_dir.h"

namespace app_test {
namespace {

class PausedGame {
 public:
  explicit PausedGame(const std::string& dir) : game_(options(dir), /*headless=*/true) { game_.start(); }
  void seconds(double s) {
    for (long long n = std::llround(s * core::kFramesPerSecond); n > 0; --n) {
      game_.manualClock()->set(core::frameTime(++frame_));
      game_.frame();
    }
  }
  float moverX() { return game_.engine().find("DecoMover")->position().x; }
  app::Game& game() { return game_; }

 private:
  static app::Options options(const std::string& dir) {
    app::Options o;
    o.dataDir = dir;
    o.seed = 1;
    return o;
  }
  app::Game game_;
  long long frame_ = 0;
};

TEST(LeaderboardPause, TheSceneWaitsUnderTheDisplayAndGoesOnWhenItCloses) {
  testing_support::TempDir data;
  PausedGame g(data.str());
  g.seconds(2.5);  // the menu, signed in on its first frame
  ASSERT_NE(g.game().engine().find("DecoMover"), nullptr);
  const float before = g.moverX();
  g.seconds(0.2);
  ASSERT_NE(g.moverX(), before) << "the mover moves on the menu";

  g.game().gameServices().showLeaderboardUI();
  ASSERT_TRUE(g.game().scenePaused());
  const float under = g.moverX();
  g.seconds(2);
  EXPECT_EQ(g.moverX(), under);
  EXPECT_EQ(g.game().nextWake(), std::nullopt) << "a still display wants no frames";
  bool ran = false;
  core::mainQueue().post([&] { ran = true; });
  EXPECT_EQ(g.game().nextWake(), g.game().clock().now());
  g.seconds(1.0 / 60);
  EXPECT_TRUE(ran);
  EXPECT_EQ(g.moverX(), under);

  const core::Rect& close = platform_local::LocalGameServices::kCloseButton;
  ASSERT_TRUE(g.game().overlayPress(close.x + 10, close.y + 10));
  EXPECT_FALSE(g.game().scenePaused());
  g.seconds(0.2);
  EXPECT_NE(g.moverX(), under) << "the menu goes on";
}

// The window out of sight (minimised, hidden) holds a rewarded advertisement's countdown, as a
// page's hidden tab does: the reward is for watching it.
TEST(WindowAway, AWindowOutOfSightHoldsTheAdvertisementsCountdown) {
  testing_support::TempDir data;
  PausedGame g(data.str());
  using T = core::InputEvent::Type;
  ASSERT_FALSE(g.game().adNetwork().away());
  g.game().handleInput({T::away});
  EXPECT_TRUE(g.game().adNetwork().away());
  g.game().handleInput({T::back});
  EXPECT_FALSE(g.game().adNetwork().away());
}

}  // namespace
}  // namespace app_test
