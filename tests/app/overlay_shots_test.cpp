// What the embedded providers put on screen, drawn by the real renderer: a banner (its words in
// each language), an interstitial, a rewarded advertisement counting down and the leaderboard
// display. Set PQ_SHOT_DIR to keep the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "build_settings.h"
#include "localization/catalogues.h"
#include "localization/service_texts.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#include "platform/sdl/font_metrics.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/resources.h"
#include "services/ad_manager.h"
#include "services/leaderboard_manager.h"
#include "tests/app/headless_run.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"

namespace app_test {
namespace {

// Puts advertisements and the leaderboard display in a chosen state, renders the draw list to a
// PNG, loads it back and samples single pixels to tell an overlay from the green behind it. Time
// moves only when a test advances the manual clock, and results from the worker or the queue are
// waited for, drained or ticked in before they are checked. Drawing and pressing use a 1080 x 1920
// space while the pictures are half that size, so pixel (270, 950) shows the point (540, 1900).
struct ShotRgb {
  int r, g, b;
};

class OverlayShots : public ::testing::Test {
 protected:
  // The advertisement manager's state belongs to no fixture object, so it is reset on both sides
  // of a test. This body runs after the members are built, when scope_ is already in place.
  OverlayShots() {
    adManager::resetForTests();
    if (const char* d = std::getenv("PQ_SHOT_DIR")) shotDir_ = d;
  }
  // Frees what shot() collected. A failed load leaves a null in the list, which SDL_FreeSurface
  // ignores.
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
    return load(file);
  }
  SDL_Surface* load(const std::string& file) {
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

  // How many pixels of the box (in a 540x960 shot) differ between two shots.
  static int differing(SDL_Surface* a, SDL_Surface* b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const ShotRgb p = at(a, x, y), q = at(b, x, y);
        n += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    return n;
  }

  TempDir tmp_;
  std::string shotDir_;
  core::ManualClock clock_;
  testing_support::FakeDevice device_;  // its language is the one the game speaks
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
                           .device = &device_, .mainQueue = &queue_, .ads = &network_, .gameServices = &services_, .analytics = &analytics_};
  // Declared after the platform and all it points to, so it is destroyed before any of them.
  testing_support::PlatformScope scope_{platform_};
  std::vector<SDL_Surface*> surfaces_;
};

TEST_F(OverlayShots, BannerInterstitialAndRewardedCoverWhatTheyShould) {
  adManager::RequestBanner(core::ads::Position::bottom);
  adManager::RequestInterstitial();
  adManager::RequestRewardedVideo();
  // The requests finish on the worker, so wait for it and then tick before looking at what has
  // loaded.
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
  // Presses are in the 1080 x 1920 space, not in picture pixels: 10 units in from the button's
  // corner.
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
  // With the 2 seconds above this makes 5.5, past the end of the countdown. The tick notices the
  // end, and the flag is read only after the worker is done and the queue is drained.
  advance(3.5);
  network_.tick();
  network_.waitForWorker();
  queue_.drain();
  EXPECT_TRUE(adManager::isRewarded);
}

// The banner's words in every language the game speaks, from the built catalogues: each its own
// (the art carries none), and on one line at the overlay's smallest size in the game's font, so
// that no translation wraps out of the strip.
TEST_F(OverlayShots, TheBannersWordsAreEachLanguagesOwnAndFitTheirPlaceOnOneLine) {
  network_.setTextSource([] {
    platform_local::LocalAdNetwork::Texts t;
    t.moreGames = localization::serviceText("bannermore");
    t.play = localization::serviceText("bannerplay");
    return t;
  });
  adManager::RequestBanner(core::ads::Position::bottom);
  network_.waitForWorker();
  network_.tick();
  platform_sdl::FontMetrics font(build_settings::fontPath);
  ASSERT_TRUE(font.ok()) << font.error();
  std::vector<std::string> english;
  for (const std::string& language : localization::languages()) {
    device_.language = language;
    const core::DrawList list = screen({&network_.bannerOverlay()});
    shot(list, "banner_" + language);
    // The white copies, drawn over their outlines: the caption, then the button's label.
    std::vector<const core::DrawItem*> words;
    for (const core::DrawItem& d : list)
      if (d.kind == core::DrawItem::Kind::text && d.color.r == 255 && d.color.g == 255) words.push_back(&d);
    ASSERT_EQ(words.size(), 2u) << language;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const core::DrawItem& d = *words[i];
      EXPECT_LE(font.width(d.text, static_cast<int>(std::lround(d.minFontSize))), d.rect.w)
          << language << ": '" << d.text << "' is too wide for its place even at its smallest size";
      if (language == localization::kSourceLanguage) english.push_back(d.text);
      else EXPECT_NE(d.text, english.at(i)) << language << " leaves the banner in English";
    }
  }
}

// In the game: the banner under the menu speaks the language chosen, at once, its art (the
// games' names) the same in each.
TEST_F(OverlayShots, TheMenusBannerSpeaksTheLanguageChosenMeanwhile) {
  TempDir data;
  const std::string script = "advance 3\nshot " + (data / "en.png") + "\nlang tr\nadvance 0.1\nshot " + (data / "tr.png") +
                             "\nlang es\nadvance 0.1\nshot " + (data / "es.png") + "\n";
  const RunResult r = runGame("--headless --lang en --data-dir " + data.str(), script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  SDL_Surface* en = load(data / "en.png");
  SDL_Surface* tr = load(data / "tr.png");
  SDL_Surface* es = load(data / "es.png");
  ASSERT_TRUE(en && tr && es);
  // The strip is the bottom 85 rows of the 960: the caption above the names, the button right.
  for (auto [a, b, what] : {std::tuple{en, tr, "en/tr"}, {en, es, "en/es"}, {tr, es, "tr/es"}}) {
    EXPECT_GT(differing(a, b, 80, 886, 415, 926), 500) << what << ": the caption";
    EXPECT_GT(differing(a, b, 430, 895, 520, 940), 100) << what << ": the button's label";
    EXPECT_EQ(differing(a, b, 100, 930, 390, 946), 0) << what << ": the games' names stay";
  }
}

// Signs in first, then reports one score and one achievement, so each list must hold exactly one
// entry. The sampled pixel is the centre of the 540 x 960 picture.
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
