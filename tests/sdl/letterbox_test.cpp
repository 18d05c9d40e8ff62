/*
 * Checks the mapping between the 1080x1920 canvas and an output of another shape: one scale for
 * both axes, the canvas centred and bars on the sides left over. Points are mapped both ways,
 * rectangles from canvas to whole output pixels.
 */
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace {

using platform_sdl::Letterbox;

// The area is in whole pixels while the scale is exact. For 1920x1080 the scale is 1080 / 1920 =
// 0.5625, the width 607.5 and the bar 656.25, which become 608 and 656.
struct FitCase {
  const char* name;
  int outW, outH;
  SDL_Rect area;  // where the canvas lands
  float scale;
};

class LetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, CanvasFillsOneSideAndIsCentredOnTheOther) {
  const FitCase& c = GetParam();
  const Letterbox box(c.outW, c.outH);
  EXPECT_FLOAT_EQ(box.scale(), c.scale);
  const SDL_Rect a = box.canvasArea();
  EXPECT_EQ(a.x, c.area.x);
  EXPECT_EQ(a.y, c.area.y);
  EXPECT_EQ(a.w, c.area.w);
  EXPECT_EQ(a.h, c.area.h);

  // The canvas corners and centre land on the area's corners and centre, and come back.
  for (auto [cx, cy] : {std::pair{0.f, 0.f}, {1080.f, 1920.f}, {540.f, 960.f}, {100.f, 1800.f}}) {
    // Mapped points keep their fractions; rounding them to pixels here would break the way back.
    const auto out = box.toOutput(cx, cy);
    const auto back = box.toCanvas(out.x, out.y);
    EXPECT_NEAR(back.x, cx, 1e-3) << cx << "," << cy;
    EXPECT_NEAR(back.y, cy, 1e-3) << cx << "," << cy;
  }
  // Half a pixel is allowed because the area is rounded and the point is not: 656.25 against 656
  // in the landscape case.
  EXPECT_NEAR(box.toOutput(0.f, 0.f).x, c.area.x, 0.5);
  EXPECT_NEAR(box.toOutput(0.f, 0.f).y, c.area.y, 0.5);
  EXPECT_NEAR(box.toOutput(1080.f, 1920.f).x, c.area.x + c.area.w, 0.5);
  EXPECT_NEAR(box.toOutput(1080.f, 1920.f).y, c.area.y + c.area.h, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LetterboxFit,
    ::testing::Values(FitCase{"exact", 1080, 1920, {0, 0, 1080, 1920}, 1.f},
                      FitCase{"halfSize", 540, 960, {0, 0, 540, 960}, 0.5f},
                      FitCase{"landscape", 1920, 1080, {656, 0, 608, 1080}, 0.5625f},
                      FitCase{"square", 960, 960, {210, 0, 540, 960}, 0.5f},
                      FitCase{"tallPhone", 1080, 2400, {0, 240, 1080, 1920}, 1.f},
                      FitCase{"tinyWide", 300, 100, {122, 0, 56, 100}, 100.f / 1920}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Letterbox, WindowPixelsInTheBarsLieOutsideTheCanvas) {
  const Letterbox box(960, 960);
  // Not clamped to the edge: (100 - 210) / 0.5 = -220 and (900 - 210) / 0.5 = 1380.
  const auto left = box.toCanvas(100, 480), right = box.toCanvas(900, 480);
  EXPECT_LT(left.x, 0);
  EXPECT_GT(right.x, 1080);
  EXPECT_FLOAT_EQ(box.toCanvas(480, 480).x, 540);
  EXPECT_FLOAT_EQ(box.toCanvas(480, 480).y, 960);
}

TEST(Letterbox, RectsThatShareAnEdgeOnTheCanvasShareItOnTheOutput) {
  // Three thirds of the width at a scale that makes fractional edges.
  const Letterbox box(700, 1244);
  // The inner edges fall at about 233.4 and 466.6, giving widths of 233, 234 and 233. Rounding
  // each width by itself would give 233 three times and leave a gap before the last rectangle.
  const SDL_Rect a = box.toOutput(core::Rect{0, 0, 360, 100});
  const SDL_Rect b = box.toOutput(core::Rect{360, 0, 360, 100});
  const SDL_Rect c = box.toOutput(core::Rect{720, 0, 360, 100});
  EXPECT_EQ(a.x + a.w, b.x);
  EXPECT_EQ(b.x + b.w, c.x);
  EXPECT_EQ(c.x + c.w, box.canvasArea().x + box.canvasArea().w);
}

}  // namespace
