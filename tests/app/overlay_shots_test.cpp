// What the embedded providers put on screen, drawn by the real renderer: a banner, an
// interstitial, a rewarded advertisement counting down and the leaderboard display. Set
// PQ_SHOT_DIR to keep the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_settings.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/resources.h"
#include "services/ad_manager.h"
#include "services/leaderboard_manager.h"
#include "tests/app/headless_run.h"
#include "tests/support/fakes.h"

namespace app_test {
namespace {

struct ShotRgb {
  int r, g, b;
};

class OverlayShots : public ::testing::Test {
 protected:
  OverlayShots() {
    adManager::resetForTests();
    if (const char* d = std::getenv("PQ_SHOT_DIR")) shotDir_ = d;
  }
  ~OverlayShots() override {
    adManager::resetForTests();
    for (SDL_Surface* s : surfaces_) SDL_FreeSurface(s);
  }

  // A plain green screen under the overlays, so anything drawn over it shows.
  core::DrawList screen(std::initializer_list<core::Overlay*> overlays) {
    core::DrawList list{{core::DrawItem::Kind::fill, {0, 0, 1080, 1920}, {20, 120, 40, 255}, {}, {}, 0, {}}};
    for (core::Overlay* o : overlays) o->draw(list);
    return list;
  }
  SDL_Surface* shot(const core::DrawList& list, const std::string& name) {
    const std::string file = (shotDir_.empty() ? tmp_.str() : shotDir_) + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(platform_sdl::renderToFile(list, file, 540, 960, &error, &resources_)) << error;
    SDL_Surface* s = IMG_Load(file.c_str());
    EXPECT_NE(s, nullptr) << file;
    surfaces_.push_back(s);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    surfaces_.push_back(rgba);
    return rgba;
  }
  static ShotRgb at(SDL_Surface* s, int x, int y) {
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  static bool isBackground(ShotRgb c) { return std::abs(c.r - 20) < 6 && std::abs(c.g - 120) < 6 && std::abs(c.b - 40) < 6; }
  void advance(double s) { clock_.advance(core::secondsToMicros(s)); }

  TempDir tmp_;
  std::string shotDir_;
  core::ManualClock clock_;
  testing_support::MemoryStore store_;
  testing_support::ScriptedRandom random_;
  core::MainQueue queue_;
  platform_sdl::SdlResources resources_{build_settings::contentDir, build_settings::contentDir};
  platform_local::LocalAdNetwork network_{
      clock_, queue_, platform_local::LocalAdNetwork::Settings{.minLoadDelay = std::chrono::milliseconds(0),
                                                        .maxLoadDelay = std::chrono::milliseconds(1)}};
  platform_local::LocalGameServices services_{tmp_ / "services.db", queue_, false};
  testing_support::FakeAnalytics analytics_;  // the ad facade tells of each advertisement
  core::Platform platform_{.store = &store_, .random = &random_, .clock = &clock_, .resources = &resources_,
                           .mainQueue = &queue_, .ads = &network_, .gameServices = &services_, .analytics = &analytics_};
  testing_support::PlatformScope scope_{platform_};
  std::vector<SDL_Surface*> surfaces_;
};

TEST_F(OverlayShots, BannerInterstitialAndRewardedCoverWhatTheyShould) {
  adManager::RequestBanner(core::ads::Position::bottom);
  adManager::RequestInterstitial();
  adManager::RequestRewardedVideo();
  network_.waitForWorker();
  network_.tick();

  SDL_Surface* banner = shot(screen({&network_.bannerOverlay(), &network_.fullScreenOverlay()}), "banner");
  EXPECT_FALSE(isBackground(at(banner, 270, 950))) << "no banner strip at the bottom";
  EXPECT_TRUE(isBackground(at(banner, 270, 400))) << "the banner covers more than its strip";

  ASSERT_TRUE(adManager::isLoadedInterstitial());
  adManager::showEndGecis();
  SDL_Surface* inter = shot(screen({&network_.bannerOverlay(), &network_.fullScreenOverlay()}), "interstitial");
  EXPECT_FALSE(isBackground(at(inter, 270, 400)));
  EXPECT_FALSE(isBackground(at(inter, 40, 100)));
  network_.fullScreenOverlay().press(platform_local::LocalAdNetwork::kCloseButton.x + 10,
                                     platform_local::LocalAdNetwork::kCloseButton.y + 10);
  EXPECT_FALSE(network_.fullScreenOnScreen());

  ASSERT_TRUE(adManager::isLoadedReward());
  adManager::showReward();
  network_.waitForWorker();
  queue_.drain();
  network_.tick();
  advance(2);
  network_.tick();
  ASSERT_TRUE(network_.rewardedOnScreen());
  SDL_Surface* rewarded = shot(screen({&network_.bannerOverlay(), &network_.fullScreenOverlay()}), "rewarded");
  EXPECT_FALSE(isBackground(at(rewarded, 270, 400)));
  // Counting down, nothing earned yet; at the end of the countdown the reward is in.
  EXPECT_FALSE(adManager::isRewarded);
  advance(3.5);
  network_.tick();
  network_.waitForWorker();
  queue_.drain();
  EXPECT_TRUE(adManager::isRewarded);
}

TEST_F(OverlayShots, TheLeaderboardDisplayListsScoresAndAchievements) {
  services_.initialize({});
  services_.activate();
  services_.authenticate([](bool) {});
  queue_.drain();  // the sign-in completes on the main thread
  services_.reportScore(42, "board", [](bool) {});
  services_.reportProgress("level_10", 100.0, [](bool) {});
  queue_.drain();
  services_.showLeaderboardUI();
  ASSERT_TRUE(services_.leaderboardOpen());
  SDL_Surface* board = shot(screen({&services_.overlay()}), "leaderboard");
  EXPECT_FALSE(isBackground(at(board, 270, 480)));
  EXPECT_EQ(services_.bestScores().size(), 1u);
  EXPECT_EQ(services_.achievements().size(), 1u);
  services_.overlay().press(platform_local::LocalGameServices::kCloseButton.x + 5,
                            platform_local::LocalGameServices::kCloseButton.y + 5);
  EXPECT_FALSE(services_.leaderboardOpen());
}

}  // namespace
}  // namespace app_test
