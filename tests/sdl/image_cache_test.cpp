// Pictures as textures: kept at the size they are drawn at, and within a budget of pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/sdl/image_cache.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/lru_cache.h"
#include "tests/sdl/sdl_fixtures.h"

namespace sdl_test {
namespace {

class Files final : public platform_sdl::MediaFiles {
 public:
  explicit Files(const TempDir& dir) : dir_(dir) {}
  std::string spriteFile(const std::string& name) const override { return dir_ / (name + ".png"); }
  std::string clipFile(const std::string&) const override { return {}; }

 private:
  const TempDir& dir_;
};

struct Texture {
  int w = 0, h = 0;
};
Texture size(SDL_Texture* t) {
  Texture s;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &s.w, &s.h);
  return s;
}

class ImageCacheTest : public ::testing::Test {
 protected:
  TempDir dir_;
  Files files_{dir_};
  SoftwareTarget target_;
  SDL_Renderer* renderer_ = target_.renderer();
};

TEST_F(ImageCacheTest, APictureIsKeptAtTheSizeItIsDrawnAtAndLoadedAgainOnlyForALargerDraw) {
  writePng(dir_ / "full.png", 1080, 1920, {255, 0, 0, 255}, {0, 0, 255, 255});
  writePng(dir_ / "wide.png", 900, 150, {0, 255, 0, 255}, {0, 255, 0, 255});
  writePng(dir_ / "small.png", 160, 160, {0, 0, 0, 255}, {0, 0, 0, 255});
  platform_sdl::ImageCache cache(renderer_);
  cache.setOutputSize(540, 960);
  const struct {
    const char* name;
    int drawW, drawH;  // where it is drawn, in output pixels
    int w, h;          // the texture kept
  } cases[] = {
      {"full", 540, 960, 540, 960},    // the backdrop, at the output's size
      {"full", 5000, 5000, 540, 960},  // drawn beyond the output: never kept larger than it
      {"wide", 450, 75, 450, 75},      // a button, at its place
      {"wide", 450, 150, 900, 150},    // stretched taller: covers the place, up to the picture
      {"small", 80, 80, 80, 80},
      {"small", 320, 320, 160, 160},   // a picture is never made larger than it is
  };
  for (const auto& c : cases) {
    platform_sdl::ImageCache fresh(renderer_);
    fresh.setOutputSize(540, 960);
    const Texture t = size(fresh.get(c.name, &files_, c.drawW, c.drawH));
    EXPECT_EQ(t.w, c.w) << c.name << " at " << c.drawW << "x" << c.drawH;
    EXPECT_EQ(t.h, c.h) << c.name << " at " << c.drawW << "x" << c.drawH;
  }

  // One sprite drawn at two sizes is kept for the larger, loaded once more at most.
  SDL_Texture* icon = cache.get("small", &files_, 40, 40);
  EXPECT_EQ(size(icon).w, 40);
  SDL_Texture* larger = cache.get("small", &files_, 100, 100);
  EXPECT_EQ(size(larger).w, 100);
  EXPECT_EQ(cache.get("small", &files_, 40, 40), larger);  // the smaller draw uses the larger one
  EXPECT_EQ(cache.get("small", &files_, 160, 160), cache.get("small", &files_, 1000, 1000));  // whole already
  EXPECT_EQ(cache.cost(), 160u * 160u * 4u);

  // A file that went bad after the first load leaves the picture drawn as it was kept.
  EXPECT_EQ(size(cache.get("wide", &files_, 300, 50)).w, 300);
  std::ofstream(dir_ / "wide.png", std::ios::trunc) << "not a png";
  EXPECT_EQ(size(cache.get("wide", &files_, 450, 75)).w, 300);
}

TEST_F(ImageCacheTest, TheBudgetFollowsTheOutputAndSparesWhatTheFrameDraws) {
  for (int i = 0; i < 6; ++i) writePng(dir_ / ("p" + std::to_string(i) + ".png"), 540, 960, {9, 9, 9, 255}, {9, 9, 9, 255});
  platform_sdl::ImageCache cache(renderer_);
  cache.setOutputSize(540, 960);
  const std::size_t screen = 540u * 960u * 4u;
  EXPECT_EQ(cache.budget(), platform_sdl::ImageCache::kScreensKept * screen);

  // One frame drawing six full-screen pictures keeps them all, over the budget...
  cache.nextFrame();
  std::vector<SDL_Texture*> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(cache.get("p" + std::to_string(i), &files_, 540, 960));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cache.get("p" + std::to_string(i), &files_, 540, 960), drawn[i]) << i;
  EXPECT_EQ(cache.cost(), 6 * screen);
  // ...and once a frame has drawn only the last one, the oldest go down to the budget.
  cache.nextFrame();
  EXPECT_EQ(cache.get("p5", &files_, 540, 960), drawn[5]);
  EXPECT_EQ(cache.cost(), 6 * screen);  // still the frame on screen until the next begins
  cache.nextFrame();
  EXPECT_EQ(cache.cost(), platform_sdl::ImageCache::kScreensKept * screen);
  EXPECT_EQ(cache.get("p5", &files_, 540, 960), drawn[5]);

  cache.setOutputSize(270, 480);  // a smaller window: a smaller budget, applied at once
  EXPECT_EQ(cache.budget(), platform_sdl::ImageCache::kScreensKept * screen / 4);
  EXPECT_EQ(cache.cost(), screen);  // p5, drawn in this frame, stays
}

TEST_F(ImageCacheTest, TheLruBoundsAreExactWithoutRoundsAndSoftWithinOne) {
  platform_sdl::LruCache<std::string, int> lru(10, 100);
  lru.put("a", 1, 40);
  lru.put("b", 2, 40);
  ASSERT_TRUE(lru.find("a"));  // a is now the most recent
  lru.put("c", 3, 40);         // 120 > 100: b goes
  EXPECT_TRUE(lru.find("a"));
  EXPECT_FALSE(lru.find("b"));
  EXPECT_TRUE(lru.find("c"));
  EXPECT_EQ(lru.cost(), 80u);
  lru.put("huge", 4, 500);  // over the budget alone: it stays, the rest goes
  EXPECT_TRUE(lru.find("huge"));
  EXPECT_EQ(lru.size(), 1u);
  lru.put("huge", 5, 10);  // replaced: its old cost is gone too
  EXPECT_EQ(lru.cost(), 10u);

  platform_sdl::LruCache<int, int> counted(2);
  counted.nextRound();
  for (int i = 0; i < 5; ++i) counted.put(i, i);
  EXPECT_EQ(counted.size(), 5u);  // all used in this round
  counted.nextRound();
  EXPECT_TRUE(counted.find(1));  // used again before the round's first put: spared
  counted.put(9, 9);
  EXPECT_EQ(counted.size(), 2u);
  EXPECT_TRUE(counted.find(1));
  EXPECT_TRUE(counted.find(9));
}

// The first frame's pictures are decoded ahead, for the size the window was kept at: taken as
// they are when that is where they are drawn (the file is not read again: here it is gone), made
// smaller for a smaller place, decoded again for a larger one, never kept smaller than drawn.
TEST_F(ImageCacheTest, APictureDecodedAheadForItsPlaceIsTakenAsItIs) {
  const auto item = [](const char* sprite, core::Rect r) {
    core::DrawItem i;
    i.kind = core::DrawItem::Kind::image;
    i.sprite = sprite;
    i.rect = r;
    return i;
  };
  const core::DrawList look{item("logo", {240, 480, 600, 600}), item("back", {0, 0, 1080, 1920})};
  const struct {
    int outputW, outputH;  // the window size the pictures were decoded for (0: whole)
    int drawW, drawH;      // where the logo is drawn
    bool fileKept;
    int w, h;              // the logo's texture
  } cases[] = {
      {540, 960, 300, 300, false, 300, 300},  // decoded for this very place
      {0, 0, 300, 300, false, 300, 300},      // decoded whole, made smaller here
      {540, 960, 150, 150, false, 150, 150},  // decoded for a larger place
      {270, 480, 300, 300, true, 300, 300},   // decoded for a smaller place: again from the file
  };
  for (const auto& c : cases) {
    writePng(dir_ / "logo.png", 600, 600, {255, 0, 0, 255}, {0, 0, 255, 255});
    writePng(dir_ / "back.png", 540, 960, {0, 0, 0, 255}, {0, 0, 0, 255});
    platform_sdl::prefetchImages(look, &files_, c.outputW, c.outputH);
    if (!c.fileKept) {  // taking a picture waits for the decoding: the file then goes unread
      platform_sdl::PixelSize whole;
      SDL_Surface* back = platform_sdl::takePrefetchedImage(dir_ / "back.png", &whole);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(whole.w, 540);
      SDL_FreeSurface(back);
      std::filesystem::remove(dir_ / "logo.png");
    }
    platform_sdl::ImageCache cache(renderer_);
    cache.setOutputSize(540, 960);
    const Texture t = size(cache.get("logo", &files_, c.drawW, c.drawH));
    EXPECT_EQ(t.w, c.w) << c.outputW << " " << c.drawW;
    EXPECT_EQ(t.h, c.h) << c.outputW << " " << c.drawW;
  }
}

}  // namespace
}  // namespace sdl_test
