// Pictures as textures: never kept larger than the output, and within a budget of pixels.
#include <gtest/gtest.h>

#include "platform/sdl/image_cache.h"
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
  ImageCacheTest() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~ImageCacheTest() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  TempDir dir_;
  Files files_{dir_};
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(ImageCacheTest, APictureLargerThanTheOutputIsKeptAtTheOutputsSizeAndReloadedForALargerOne) {
  writePng(dir_ / "full.png", 1080, 1920, {255, 0, 0, 255}, {0, 0, 255, 255});
  writePng(dir_ / "wide.png", 900, 150, {0, 255, 0, 255}, {0, 255, 0, 255});
  writePng(dir_ / "small.png", 160, 160, {0, 0, 0, 255}, {0, 0, 0, 255});
  platform_sdl::ImageCache cache(renderer_);
  cache.setOutputSize(540, 960);
  const struct {
    const char* name;
    int w, h;
  } cases[] = {{"full", 540, 960}, {"wide", 540, 90}, {"small", 160, 160}};
  for (const auto& c : cases) {
    const Texture t = size(cache.get(c.name, &files_));
    EXPECT_EQ(t.w, c.w) << c.name;
    EXPECT_EQ(t.h, c.h) << c.name;
  }
  cache.setOutputSize(1080, 1920);  // the window grew: what was made smaller is made again
  EXPECT_EQ(size(cache.get("full", &files_)).w, 1080);
  cache.setOutputSize(270, 480);  // smaller: what is kept still serves
  EXPECT_EQ(size(cache.get("full", &files_)).w, 1080);
}

TEST_F(ImageCacheTest, ThePixelBudgetForgetsTheLeastRecentlyDrawnButKeepsTheOneInUse) {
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
}

}  // namespace
}  // namespace sdl_test
