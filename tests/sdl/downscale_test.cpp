// Pictures made smaller by averaging, read in their own pixel format.
#include "platform/sdl/downscale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using platform_sdl::SurfacePtr;

// A width x height picture in `format`: the left half `left`, the right half `right`.
SurfacePtr halves(Uint32 format, int width, int height, SDL_Color left, SDL_Color right) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format));
  if (!s) return s;
  if (s->format->palette) {
    SDL_Color colors[2] = {left, right};
    SDL_SetPaletteColors(s->format->palette, colors, 0, 2);
  }
  const Uint32 l = SDL_MapRGBA(s->format, left.r, left.g, left.b, left.a);
  const Uint32 r = SDL_MapRGBA(s->format, right.r, right.g, right.b, right.a);
  SDL_Rect leftHalf{0, 0, width / 2, height}, rightHalf{width / 2, 0, width - width / 2, height};
  SDL_FillRect(s.get(), &leftHalf, l);
  SDL_FillRect(s.get(), &rightHalf, r);
  return s;
}

SDL_Color at(SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  SDL_Color c;
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

TEST(Downscale, AveragesThePixelsEachResultPixelCoversInEveryPixelFormat) {
  const SDL_Color red{200, 0, 0, 255}, blue{0, 0, 100, 255}, clear{0, 240, 0, 0};
  const struct {
    const char* name;
    Uint32 format;
    SDL_Color right;  // over a red left half
    bool exactColours;  // formats of fewer bits round the colours themselves
  } cases[] = {
      {"RGB24 (photos)", SDL_PIXELFORMAT_RGB24, blue, true},
      {"BGR24", SDL_PIXELFORMAT_BGR24, blue, true},
      {"ABGR8888 (PNG with alpha)", SDL_PIXELFORMAT_ABGR8888, clear, true},
      {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, clear, true},
      {"RGB565 (converted first)", SDL_PIXELFORMAT_RGB565, blue, false},
      {"INDEX8 (converted first)", SDL_PIXELFORMAT_INDEX8, blue, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr source = halves(c.format, 8, 4, red, c.right);
    ASSERT_TRUE(source);
    const int tolerance = c.exactColours ? 1 : 8;  // 5 bits a channel: steps of 8

    SurfacePtr half = platform_sdl::downscale(source.get(), 2, 1);  // one pixel per half
    ASSERT_TRUE(half);
    EXPECT_EQ(half->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    const SDL_Color l = at(half.get(), 0, 0), r = at(half.get(), 1, 0);
    EXPECT_NEAR(l.r, red.r, tolerance);
    EXPECT_NEAR(l.a, 255, tolerance);
    EXPECT_NEAR(r.g, c.right.g, tolerance);
    EXPECT_NEAR(r.b, c.right.b, tolerance);
    EXPECT_NEAR(r.a, c.right.a, tolerance);

    SurfacePtr one = platform_sdl::downscale(source.get(), 1, 1);  // the mean of both halves
    ASSERT_TRUE(one);
    const SDL_Color m = at(one.get(), 0, 0);
    EXPECT_NEAR(m.r, (red.r + c.right.r) / 2, tolerance);
    EXPECT_NEAR(m.b, (red.b + c.right.b) / 2, tolerance);
    EXPECT_NEAR(m.a, (255 + c.right.a) / 2, tolerance);
  }
}

TEST(Downscale, KeepsTheAskedSizeForUnevenRatiosAndRefusesToEnlarge) {
  SurfacePtr source = halves(SDL_PIXELFORMAT_RGB24, 1080, 1920, {10, 20, 30, 255}, {10, 20, 30, 255});
  ASSERT_TRUE(source);
  SurfacePtr out = platform_sdl::downscale(source.get(), 235, 293);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->w, 235);
  EXPECT_EQ(out->h, 293);
  const SDL_Color corner = at(out.get(), 234, 292);  // the last row and column are filled too
  EXPECT_EQ(corner.r, 10);
  EXPECT_EQ(corner.g, 20);
  EXPECT_EQ(corner.b, 30);
  EXPECT_EQ(corner.a, 255);
  EXPECT_FALSE(platform_sdl::downscale(source.get(), 1081, 10));
  EXPECT_FALSE(platform_sdl::downscale(source.get(), 0, 10));
  EXPECT_FALSE(platform_sdl::downscale(nullptr, 1, 1));
}

TEST(CoverCrop, TakesTheCentrePartOfTheBoxShapeAsLargeAsThePictureAllows) {
  struct Case {
    int w, h, boxW, boxH;
    platform_sdl::PixelRect expected;
  };
  const Case cases[] = {
      {360, 450, 468, 585, {0, 0, 360, 450}},      // the box's own shape: all of it
      {1600, 900, 468, 585, {440, 0, 720, 900}},   // landscape: the middle columns, full height
      {900, 2000, 468, 585, {0, 437, 900, 1125}},  // tall: the middle rows, full width
      {1000, 1251, 4, 5, {0, 0, 1000, 1250}},      // a row too many: one row goes
      {1, 1000, 468, 585, {0, 499, 1, 1}},         // a sliver keeps at least a pixel
      {0, 0, 468, 585, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const platform_sdl::PixelRect r = platform_sdl::coverCrop(c.w, c.h, c.boxW, c.boxH);
    EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.w, r.h}),
              (std::array<int, 4>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
        << c.w << "x" << c.h << " into " << c.boxW << "x" << c.boxH;
  }
}

}  // namespace
