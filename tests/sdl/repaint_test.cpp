// Drawing only what changed: every frame drawn through Repaint matches the same frame drawn
// whole, while the moving parts of a screen are redrawn alone.
#include "platform/sdl/repaint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdl_fixtures.h"

namespace {

using platform_sdl::Repaint;
using Kind = core::DrawItem::Kind;

core::DrawItem fill(float x, float y, float w, float h, core::Color c) { return {Kind::fill, {x, y, w, h}, c, {}, {}, 0, {}}; }

// Sprites from one folder of the test's own.
class Files final : public platform_sdl::MediaFiles {
 public:
  explicit Files(std::string dir) : dir_(std::move(dir)) {}
  std::string spriteFile(const std::string& name) const override { return dir_ + "/" + name + ".png"; }
  std::string clipFile(const std::string&) const override { return {}; }

 private:
  std::string dir_;
};

// A picture whose every pixel differs from its neighbours: any change in how it is sampled shows.
void writeNoise(const std::string& file, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p + y * s->pitch + x * 4;
      px[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
      px[1] = static_cast<std::uint8_t>(x * 5 + y * 53);
      px[2] = static_cast<std::uint8_t>((x ^ y) * 29);
      px[3] = static_cast<std::uint8_t>(160 + (x + y) % 96);
    }
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

// An output of 270x480 (a quarter of the canvas) with a software renderer over it.
struct Output {
  explicit Output(const Files& files)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888)),
        target(SDL_CreateSoftwareRenderer(surface)),
        renderer(std::make_unique<platform_sdl::Renderer>(target, &files)) {}
  ~Output() {
    renderer.reset();
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
  }
  std::vector<std::uint8_t> pixels() {
    SDL_RenderFlush(target);
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels);
    return {p, p + surface->pitch * surface->h};
  }
  SDL_Surface* surface;
  SDL_Renderer* target;
  std::unique_ptr<platform_sdl::Renderer> renderer;
};

class RepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeNoise((dir.path() / "noise.png").string(), 61, 47);
    ASSERT_NE(through.target, nullptr);
  }
  // A still background, a picture stretched out of shape, a half-transparent panel, a text, a
  // square moving at x and a bar at the bottom.
  static core::DrawList frame(float x) {
    core::DrawList list{fill(0, 0, 1080, 1920, {20, 60, 30, 255}),
                        {Kind::image, {210, 410, 330, 170}, {255, 255, 255, 255}, "noise", {}, 0, {}},
                        fill(100, 300, 880, 600, {255, 200, 0, 128}),
                        {Kind::text, {0, 1000, 1080, 120}, {255, 255, 255, 255}, {}, "PITCH QUIZ", 96, {}},
                        fill(x, 430, 120, 120, {255, 255, 255, 200}),
                        fill(0, 1700, 1080, 40, {0, 120, 0, 255})};
    return list;
  }
  // Draws the frame through Repaint and whole; the two outputs must be the same to the byte.
  std::vector<SDL_Rect> step(const core::DrawList& list, const char* what) {
    through.renderer->beginFrame();
    const std::vector<SDL_Rect> drawn = repaint.draw(*through.renderer, list);
    whole.renderer->beginFrame();
    whole.renderer->draw(list);
    EXPECT_TRUE(through.pixels() == whole.pixels()) << what;
    return drawn;
  }
  static double share(const std::vector<SDL_Rect>& rects) {
    double a = 0;
    for (const SDL_Rect& r : rects) a += static_cast<double>(r.w) * r.h;
    return a / (270.0 * 480.0);
  }

  sdl_test::TempDir dir;
  Files files{dir.path().string()};
  Output through{files}, whole{files};
  Repaint repaint;
};

TEST_F(RepaintTest, MovingFramesMatchWholeDrawsAndOnlyTheirChangesAreDrawn) {
  EXPECT_EQ(share(step(frame(700), "the first frame")), 1.0);
  EXPECT_TRUE(repaint.wasWhole());
  // The square moves on its own: only its old and new places are drawn.
  const auto alone = step(frame(760), "the square moved");
  EXPECT_FALSE(repaint.wasWhole());
  EXPECT_LT(share(alone), 0.05);
  // Over the stretched picture: its edge must not cut the picture, so all of it is drawn again.
  for (float x : {560.f, 470.f, 330.f, 180.f, 90.f}) step(frame(x), "the square crossed the picture");
  // Frames with another number of items: the changes between what both start and end with.
  core::DrawList more = frame(90);
  more.insert(more.begin() + 4, fill(600, 1400, 100, 100, {0, 0, 255, 255}));
  EXPECT_LT(share(step(more, "an item came")), 0.05);
  EXPECT_LT(share(step(frame(90), "the item went")), 0.05);
  // Nothing changed that shows: nothing is drawn.
  core::DrawList hidden = frame(90);
  hidden.push_back(fill(0, 0, 1080, 1920, {0, 0, 0, 0}));
  EXPECT_TRUE(step(hidden, "an invisible item came").empty());
  // The panel changes colour: its place is drawn again, with all that lies over it.
  core::DrawList panel = frame(90);
  panel[2].color.g = 90;
  step(panel, "the panel changed");
  EXPECT_FALSE(repaint.wasWhole());
  // The background changes: most of the output changed, and it is drawn whole.
  panel[0].color.r = 90;
  step(panel, "the background changed");
  EXPECT_TRUE(repaint.wasWhole());
}

TEST_F(RepaintTest, AForgottenOrResizedOutputIsDrawnWhole) {
  step(frame(700), "the first frame");
  step(frame(760), "the square moved");
  repaint.forget();
  SDL_SetRenderDrawColor(through.target, 255, 0, 0, 255);
  SDL_RenderClear(through.target);  // whatever else got onto the screen meanwhile
  step(frame(760), "drawn again after forget");
  EXPECT_TRUE(repaint.wasWhole());

  // The same frames on an output of another size (a resized window's new surface).
  SDL_Surface* wider = SDL_CreateRGBSurfaceWithFormat(0, 300, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* target = SDL_CreateSoftwareRenderer(wider);
  {
    platform_sdl::Renderer renderer(target, &files);
    renderer.beginFrame();
    EXPECT_EQ(repaint.draw(renderer, frame(780)).size(), 1u);
    EXPECT_TRUE(repaint.wasWhole());
    renderer.beginFrame();
    repaint.draw(renderer, frame(800));
    EXPECT_FALSE(repaint.wasWhole());
  }
  SDL_DestroyRenderer(target);
  SDL_FreeSurface(wider);
}

}  // namespace
