// The backdrop of a moving screen: frames drawn through it match the same frames drawn whole,
// and it holds the items a frame shares with the one before.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl/backdrop.h"

namespace {

using platform_sdl::Backdrop;

core::DrawItem fill(float x, float y, float w, float h, core::Color c) {
  return {core::DrawItem::Kind::fill, {x, y, w, h}, c, {}, {}, 0, {}};
}

// A frame of a still background, a still half-transparent panel, a still bar and a moving square at x.
core::DrawList frame(float x, std::uint8_t panelGreen = 200) {
  return {fill(0, 0, 1080, 1920, {20, 60, 30, 255}), fill(100, 300, 880, 600, {255, panelGreen, 0, 128}),
          fill(0, 1700, 1080, 40, {0, 120, 0, 255}), fill(x, 1500, 120, 120, {255, 255, 255, 255})};
}

class BackdropTest : public ::testing::Test {
 protected:
  BackdropTest()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888)),
        target_(SDL_CreateSoftwareRenderer(surface_)),
        renderer_(std::make_unique<platform_sdl::Renderer>(target_)) {}
  ~BackdropTest() override {
    backdrop_.forget();
    renderer_.reset();
    SDL_DestroyRenderer(target_);
    SDL_FreeSurface(surface_);
  }
  std::vector<std::uint8_t> pixels() {
    SDL_RenderFlush(target_);
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
    return {p, p + surface_->pitch * surface_->h};
  }
  std::vector<std::uint8_t> whole(const core::DrawList& list) {
    renderer_->draw(list);
    return pixels();
  }
  std::vector<std::uint8_t> through(const core::DrawList& list, const core::DrawList& previous) {
    backdrop_.draw(target_, *renderer_, list, previous);
    return pixels();
  }

  SDL_Surface* surface_;
  SDL_Renderer* target_;
  std::unique_ptr<platform_sdl::Renderer> renderer_;
  Backdrop backdrop_;
};

TEST_F(BackdropTest, MovingFramesMatchWholeDrawsAndOnlyTheStillItemsAreHeld) {
  // The screen before shared the background and the panel: the backdrop grows once more stands still.
  core::DrawList before = frame(100);
  before.resize(2);
  before.push_back(fill(0, 0, 10, 10, {0, 0, 255, 255}));
  const core::DrawList first = frame(100), second = frame(300), third = frame(500);
  EXPECT_EQ(through(first, before), whole(first));
  EXPECT_EQ(backdrop_.heldItems(), 2u);
  EXPECT_EQ(through(second, first), whole(second));
  EXPECT_EQ(backdrop_.heldItems(), 3u);
  EXPECT_EQ(through(third, second), whole(third));
  EXPECT_EQ(backdrop_.heldItems(), 3u);

  // The panel changes: the old backdrop no longer fits, and the frame is still right.
  const core::DrawList changed = frame(500, 90);
  EXPECT_EQ(through(changed, third), whole(changed));
  EXPECT_EQ(backdrop_.heldItems(), 0u);  // one item in common is not worth a backdrop
  const core::DrawList moved = frame(700, 90);
  EXPECT_EQ(through(moved, changed), whole(moved));
  EXPECT_EQ(backdrop_.heldItems(), 3u);
}

}  // namespace
