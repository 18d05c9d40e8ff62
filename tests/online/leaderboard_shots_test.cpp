// The leaderboard display of a game playing with a services server, drawn by the real renderer:
// the world's top beside the players around this one, then the same display once the server is
// gone, in English and in Turkish. Set PQ_SHOT_DIR to keep the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/game.h"
#include "build_settings.h"
#include "platform/local/local_game_services.h"
#include "platform/online/online_services.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/resources.h"
#include "services/game_service_ids.h"
#include "services/leaderboard_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/online/fake_services_server.h"

namespace online_test {
namespace {

using World = platform_local::LocalGameServices::WorldBoard;

struct Rgb {
  int r, g, b;
};

// Runs a whole headless game against the fake server, once for each language. server_ is declared
// first, so it is listening before the constructor needs its address and is destroyed after the
// game.
class OnlineDisplay : public ::testing::TestWithParam<const char*> {
 protected:
  OnlineDisplay() {
    if (const char* d = std::getenv("PQ_SHOT_DIR")) shotDir_ = d;
    leaderboardManager::resetForTests();  // signed out, as a process starts
    app::Options o;
    o.dataDir = data_.str();
    o.seed = 1;
    o.lang = GetParam();
    o.services = server_.url();
    game_ = std::make_unique<app::Game>(o, /*headless=*/true);
    game_->start();
  }
  ~OnlineDisplay() override {
    // The game goes first, while its server, data folder and resources still stand.
    game_.reset();
    leaderboardManager::resetForTests();
    for (SDL_Surface* s : surfaces_) SDL_FreeSurface(s);
  }

  // Frames until the client waits: nothing out, nothing due (real time passes for the exchanges).
  void settle(double atLeastSeconds = 0) {
    // Two clocks are at work: this real-time limit stops a hung test, while atLeastSeconds is
    // counted on the game's clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const core::Micros end = game_->clock().now() + core::secondsToMicros(atLeastSeconds);
    while (std::chrono::steady_clock::now() < until) {
      // frame_ is kept between calls, so the game's time carries on from the last settle instead
      // of starting over.
      game_->manualClock()->set(core::frameTime(++frame_));
      game_->frame();
      platform_online::OnlineServices* online = game_->onlineServices();
      const auto wake = online->nextWake();
      // A wake within the next 3 s of game time counts as due, so frames go on through short waits
      // such as the spacing between scores; one further off does not hold the test up.
      if (game_->clock().now() >= end && !online->busy() && (!wake || *wake > game_->clock().now() + 3'000'000)) return;
      // Sleeps only while an exchange is out, to give it real time; otherwise frames run as fast
      // as they can.
      if (online->busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ends settle() alone: the test records the failure and goes on to its next line.
    FAIL() << "the client never settled";
  }

  SDL_Surface* shot(const std::string& name) {
    // The language in the name keeps one run's picture from overwriting the other's.
    const std::string file = (shotDir_.empty() ? tmp_.str() : shotDir_) + "/" + name + "-" + GetParam() + ".png";
    std::string error;
    EXPECT_TRUE(platform_sdl::renderToFile(game_->drawList(), file, 540, 960, &error, &resources_)) << error;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return nullptr;
    surfaces_.push_back(s);
    // Whatever format the PNG loads in, at() needs four bytes a pixel in the order red, green,
    // blue, alpha. The fixture frees both surfaces, so callers must not.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    surfaces_.push_back(rgba);
    return rgba;
  }
  static Rgb at(SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, in bytes, as a row may be padded beyond its pixels.
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // Allows a difference of up to 7 in each channel: 248 matches 255, 247 does not.
  static bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8; }

  FakeServicesServer server_;
  testing_support::TempDir data_, tmp_;
  std::string shotDir_;
  platform_sdl::SdlResources resources_{build_settings::contentDir, build_settings::contentDir};
  std::unique_ptr<app::Game> game_;
  long long frame_ = 0;
  std::vector<SDL_Surface*> surfaces_;
};

TEST_P(OnlineDisplay, ShowsTheWorldsTopAndThePlayersRankThenThatItIsOffline) {
  const std::string board = gameServiceIds::leaderboard_leaderboard;
  // Fourteen others with 40, 63 and so on up to 339, all above the 3 this player will reach, which
  // puts it at rank 15.
  for (int i = 0; i < 14; ++i) server_.seedPlayer("p-" + std::to_string(2001 + i), board, 40 + 23 * i);
  settle(2.5);  // the menu, signed in on its first frame
  auto& services = game_->gameServices();
  // Reported one by one because the server refuses a score more than one above the best.
  for (int n = 1; n <= 3; ++n) services.reportScore(n, board, nullptr);
  // 6.9 s of game time, 2.3 s for each score, as the client spaces them out.
  settle(3 * 2.3);
  // Seeded players are not counted here, so this is the game's own single sign-up.
  ASSERT_EQ(server_.players().size(), 1u);
  ASSERT_EQ(server_.best(server_.players()[0], board), 3);

  services.showLeaderboardUI();
  settle();
  ASSERT_EQ(services.worldBoard().state, World::State::online);
  ASSERT_TRUE(services.worldBoard().me.has_value());
  EXPECT_EQ(services.worldBoard().me->rank, 15);
  SDL_Surface* online = shot("leaderboard-online");
  ASSERT_NE(online, nullptr);
  // This player's row, lit, third of those around it (ranks 13 to 15).
  EXPECT_TRUE(near(at(online, 397, 348), {255, 201, 60}));

  const core::Rect& close = platform_local::LocalGameServices::kCloseButton;
  // Closes the display by a press just inside its button, so the next showLeaderboardUI() opens it
  // anew with the server down.
  game_->overlayPress(close.x + 10, close.y + 10);
  server_.stop();
  services.showLeaderboardUI();
  settle();
  ASSERT_EQ(services.worldBoard().state, World::State::offline);
  SDL_Surface* offline = shot("leaderboard-offline");
  ASSERT_NE(offline, nullptr);
  EXPECT_TRUE(near(at(offline, 518, 250), {160, 60, 40})) << "the offline line";
  // The pixel that was lit while online: the row must be gone, not merely joined by the offline
  // line.
  EXPECT_FALSE(near(at(offline, 397, 348), {255, 201, 60})) << "no world rows offline";
}

// The suffix names each run by its language, en or tr, instead of by a number.
INSTANTIATE_TEST_SUITE_P(Languages, OnlineDisplay, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace online_test
