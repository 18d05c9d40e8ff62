/*
 * Draws lists of canvas items through the SDL renderer and judges the outcome from pixels. Most
 * tests call renderToFile, load the written picture back and sample it with a tolerance that
 * allows for blending, smoothing or JPEG loss. Items are placed on a 1080x1920 canvas while the
 * usual output is 540x960, so canvas positions are halved before sampling. Sprites come from
 * temporary pack and game folders that the fixture fills before each test, and the renderer gets
 * them either as an argument or through core::platform().resources.
 */
#include "platform/sdl/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/platform.h"
#include "sdl_fixtures.h"

namespace {

using platform_sdl::renderToFile;
using sdl_test::near;
using sdl_test::Picture;
using sdl_test::show;
using Kind = core::DrawItem::Kind;

// Text, sprites and bands are recognised by their contrast with this colour. White and the two
// portrait colours each differ from it by more than inkIn's tolerance of 40 in at least one
// channel; blue does so in green, 0 against 120.
const core::Color kBackground{20, 120, 200, 255};
const core::Color kGreen{0, 200, 0, 255}, kBlue{0, 0, 220, 255}, kWhite{255, 255, 255, 255};

// These helpers fill core::DrawItem by position: kind, rect, colour, sprite, text, text size,
// alignment. They must follow any change in the order of its fields. Later fields, such as cover,
// keep their defaults.
core::DrawItem fill(core::Rect r, core::Color c) { return {Kind::fill, r, c, {}, {}, 0, {}}; }
// The tint multiplies the sprite's colours, so the default white leaves them as they are.
core::DrawItem image(core::Rect r, const std::string& sprite, core::Color tint = kWhite) {
  return {Kind::image, r, tint, sprite, {}, 0, {}};
}
core::DrawItem text(core::Rect r, const std::string& s, float size, core::Align align = core::Align::center,
                    core::Color c = kWhite) {
  return {Kind::text, r, c, {}, s, size, align};
}

// The bounding box, in picture pixels, of what differs from the background inside a region.
struct Box {
  // The box starts inside out, so the first pixel found sets all four sides. If none is found x1
  // stays -1, which is what empty() tests, and the centres mean nothing then; the tests check
  // empty() first.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
  float cx() const { return (x0 + x1) / 2.f; }
  float cy() const { return (y0 + y1) / 2.f; }
};
// The region excludes its right and bottom ends, while the box returned includes its last column
// and row. The region must lie inside the picture, because Picture::at does no bounds check.
// Pixels within 40 of the background in every channel are not counted, which leaves out the
// faintest edges of smoothed glyphs.
Box inkIn(const Picture& p, SDL_Rect region, core::Color background = kBackground) {
  Box b;
  for (int y = region.y; y < region.y + region.h; ++y)
    for (int x = region.x; x < region.x + region.w; ++x)
      if (!near(p.at(x, y), background, 40)) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

class RenderTest : public ::testing::Test {
 protected:
  // The portrait has two colours so that a mirrored or shifted image shows. The button is plain
  // white so that the colour read back is the tint itself.
  void SetUp() override {
    sdl_test::writePng(pack / "players/7.png", 64, 64, kGreen, kBlue);
    sdl_test::writePng(game / "ui/button_normal.png", 16, 16, kWhite, kWhite);
  }
  // Renders and reads back.
  std::unique_ptr<Picture> render(const core::DrawList& list, int w, int h, const platform_sdl::MediaFiles* files) {
    // Each call overwrites the same file. Pictures returned earlier stay valid, since Picture
    // holds its pixels in memory.
    const std::string file = out / "shot.png";
    std::string error;
    // EXPECT is used because gtest's ASSERT macros can only leave a function that returns void.
    // The callers therefore assert ok() themselves before reading pixels.
    EXPECT_TRUE(renderToFile(list, file, w, h, &error, files)) << error;
    auto p = std::make_unique<Picture>(file);
    EXPECT_TRUE(p->ok());
    // A picture that failed to load has no surface, and w() and h() would dereference null.
    if (p->ok()) {
      EXPECT_EQ(p->w(), w);
      EXPECT_EQ(p->h(), h);
    }
    return p;
  }
  // Items are painted in list order, so the background must come first and the translucent items
  // after what they blend with.
  core::DrawList scene() const {
    return {
        fill({0, 0, 1080, 1920}, kBackground),
        fill({-500, 0, 3000, 100}, {255, 0, 0, 255}),  // wider than the canvas
        fill({0, 1600, 1080, 320}, {255, 0, 0, 128}),
        image({100, 200, 400, 400}, "7"),
        image({600, 200, 400, 400}, "button_normal", {255, 128, 0, 255}),
        image({100, 700, 400, 400}, "999"),  // no such portrait
        image({600, 700, 400, 400}, "button_normal", {255, 255, 255, 128}),
        text({0, 1200, 1080, 200}, "HELLO", 120),
    };
  }
  sdl_test::TempDir pack, game, out;
};

TEST_F(RenderTest, FillsImagesAndTextLandWhereTheCanvasPutsThem) {
  platform_sdl::SdlResources res(pack.str(), game.str());
  auto p = render(scene(), 540, 960, &res);
  ASSERT_TRUE(p->ok());
  struct Spot {
    const char* what;
    int canvasX, canvasY;
    core::Color expected;
  };
  // The blended colours follow from alpha 128/255, about 0.502. For the red band over the
  // background, red is 255 * 0.502 + 20 * 0.498, about 138, and green is 120 * 0.498, about 60.
  // The expected values may be off by near's default tolerance of 3.
  const Spot spots[] = {
      {"the background fill alone", 540, 1000, kBackground},
      {"the opaque band", 540, 50, {255, 0, 0, 255}},
      {"the half-transparent band over the background", 540, 1700, {137, 60, 100, 255}},
      {"the portrait's left half", 200, 400, kGreen},
      {"the portrait's right half", 400, 400, kBlue},
      {"a white look tinted orange", 800, 400, {255, 128, 0, 255}},
      {"a missing portrait draws nothing", 300, 900, kBackground},
      {"a look at half alpha", 800, 900, {138, 188, 228, 255}},
      {"between the images", 550, 400, kBackground},
      {"just above the text", 540, 1180, kBackground},
  };
  for (const Spot& s : spots) {
    const core::Color got = p->at(s.canvasX / 2, s.canvasY / 2);
    EXPECT_TRUE(near(got, s.expected)) << s.what << ": " << show(got) << " instead of " << show(s.expected);
  }
  // The text is drawn, centred in its rect both ways.
  const Box ink = inkIn(*p, {0, 600, 540, 100});
  ASSERT_FALSE(ink.empty());
  // The text's canvas rect, 200 high from y 1200, becomes y 600 to 700 here, so its centre is 270,
  // 650. The looser vertical tolerance leaves room for capitals, whose ink need not sit in the
  // middle of the font's line height.
  EXPECT_NEAR(ink.cx(), 270, 6);
  EXPECT_NEAR(ink.cy(), 650, 12);
  // Smoothed glyph edges are mixtures with the background, so only pixels within 10 of pure white
  // count as the text's own colour.
  int white = 0;
  for (int y = ink.y0; y <= ink.y1; ++y)
    for (int x = ink.x0; x <= ink.x1; ++x) white += near(p->at(x, y), kWhite, 10);
  EXPECT_GT(white, 100) << "the text is drawn in its colour";
}

TEST_F(RenderTest, AnOutputOfAnotherShapeGetsBlackBarsThatNothingPaints) {
  platform_sdl::SdlResources res(pack.str(), game.str());
  core::platform().resources = &res;  // as a headless run finds them
  auto p = render(scene(), 960, 960, nullptr);
  // Cleared before the assertion below, which may leave the test early: res is local, and the
  // process-wide pointer must not outlive it.
  core::platform().resources = nullptr;
  ASSERT_TRUE(p->ok());
  const core::Color black{0, 0, 0, 255};
  // These spots are in output pixels, unlike the canvas positions of the test above. The scale is
  // 960/1920 = 0.5 and the left bar is (960 - 540) / 2 = 210 wide. The scene's red band runs from
  // canvas x -500 to 2500, so the black spots at y 20 show that it is clipped at the bars.
  struct Spot {
    int x, y;
    core::Color expected;
  };
  // The canvas is 540 px wide at x 210..750.
  const Spot spots[] = {
      {100, 480, black}, {860, 480, black}, {100, 20, black}, {900, 20, black}, {205, 500, black},
      {755, 500, black}, {480, 20, {255, 0, 0, 255}}, {480, 500, kBackground}, {215, 500, kBackground},
      {745, 500, kBackground}, {210 + 100, 200, kGreen}, {210 + 200, 200, kBlue},
  };
  for (const Spot& s : spots) {
    const core::Color got = p->at(s.x, s.y);
    EXPECT_TRUE(near(got, s.expected)) << "at " << s.x << "," << s.y << ": " << show(got);
  }
}

TEST_F(RenderTest, TextFollowsItsAlignmentAndWrapsToTheRectWidth) {
  const core::DrawList list = {
      fill({0, 0, 1080, 1920}, kBackground),
      text({100, 100, 880, 150}, "HI", 80, core::Align::left),
      text({100, 300, 880, 150}, "HI", 80, core::Align::center),
      text({100, 500, 880, 150}, "HI", 80, core::Align::right),
      text({340, 800, 400, 800}, "ONE TWO THREE FOUR", 100, core::Align::center),
      text({100, 1650, 880, 100}, "MMMMMM\nI", 60, core::Align::left),
      text({100, 1800, 880, 100}, "MMMMMM\nI", 60, core::Align::right),
  };
  auto p = render(list, 540, 960, nullptr);
  ASSERT_TRUE(p->ok());
  // Each region is a text's rows halved, but spans the full output width, so ink that strays
  // outside its rect is still found.
  const Box left = inkIn(*p, {0, 50, 540, 75}), centre = inkIn(*p, {0, 150, 540, 75}),
            right = inkIn(*p, {0, 250, 540, 75});
  ASSERT_FALSE(left.empty());
  ASSERT_FALSE(centre.empty());
  ASSERT_FALSE(right.empty());
  // The rect runs from canvas x 100 to 980, which is 50 to 490 on this output, with its middle at
  // 270.
  EXPECT_NEAR(left.x0, 50, 6);
  EXPECT_NEAR(centre.cx(), 270, 4);
  EXPECT_NEAR(right.x1, 490, 6);
  // Alignment may move the text but not change its size.
  EXPECT_NEAR(centre.x1 - centre.x0, left.x1 - left.x0, 1);

  const Box wrapped = inkIn(*p, {0, 400, 540, 400});
  ASSERT_FALSE(wrapped.empty());
  EXPECT_GE(wrapped.x0, 170);  // the rect is x 170..370 on this output
  EXPECT_LE(wrapped.x1, 370);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 150);  // several lines of a 50 px font
  EXPECT_NEAR(wrapped.cy(), 600, 20);       // and the block centred in the rect

  // Every line of a block keeps the alignment, not only the widest. The second lines ("I") lie
  // at y 840..875 and 915..950 on this output.
  const Box leftLine = inkIn(*p, {0, 843, 540, 25}), rightLine = inkIn(*p, {0, 918, 540, 25});
  ASSERT_FALSE(leftLine.empty());
  ASSERT_FALSE(rightLine.empty());
  // The ink must be narrow as well as in the right place: an "I" ends well before x 80, which the
  // six Ms of the first line would not.
  EXPECT_NEAR(leftLine.x0, 50, 6);
  EXPECT_LT(leftLine.x1, 80);
  EXPECT_NEAR(rightLine.x1, 490, 6);
  // If only the block were moved to the right and its lines still began together, this "I" would
  // start under the first M, far to the left of 460.
  EXPECT_GT(rightLine.x0, 460);
}

TEST_F(RenderTest, AMissingSpriteIsLoggedOnceHoweverOftenItIsDrawn) {
  platform_sdl::SdlResources res(pack.str(), game.str());
  // Installed before any drawing, so the first mention of the missing sprite is caught as well.
  sdl_test::TraceRecorder trace;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  {
    // One Renderer draws all three frames. The inner scope ends it before the SDL renderer it
    // draws with is destroyed, and the surface goes last because the software renderer paints into
    // it.
    platform_sdl::Renderer renderer(target, &res);
    for (int i = 0; i < 3; ++i) renderer.draw(scene());
  }
  SDL_DestroyRenderer(target);
  SDL_FreeSurface(surface);
  int mentions = 0;
  // The quotes are part of the search, so a longer name or number containing 999 does not count.
  for (const std::string& line : trace.of("log")) mentions += line.find("'999'") != std::string::npos;
  EXPECT_EQ(mentions, 1);
  for (const std::string& line : trace.of("log")) EXPECT_EQ(line.find("'7'"), std::string::npos) << line;
}

TEST_F(RenderTest, AnUnwritableFileIsAnError) {
  std::string error;
  EXPECT_FALSE(renderToFile(scene(), out / "no/such/dir/shot.png", 54, 96, &error));
  EXPECT_NE(error.find("no/such/dir/shot.png"), std::string::npos) << error;
  EXPECT_FALSE(renderToFile(scene(), out / "shot.png", 0, 96, &error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the message checked next can only come from the .bmp call.
  error.clear();
  EXPECT_FALSE(renderToFile(scene(), out / "shot.bmp", 54, 96, &error));
  EXPECT_NE(error.find("shot.bmp"), std::string::npos) << error;
  // An unsupported extension must be refused without leaving a file behind.
  EXPECT_FALSE(std::filesystem::exists(out / "shot.bmp"));
}

// A .jpg name writes a JPEG (the page's launch picture is one) of the same picture as the PNG.
TEST_F(RenderTest, AJpegNameWritesAJpegOfTheSamePicture) {
  platform_sdl::SdlResources res(pack.str(), game.str());
  std::string error;
  ASSERT_TRUE(renderToFile(scene(), out / "shot.jpg", 540, 960, &error, &res)) << error;
  std::ifstream in(out / "shot.jpg", std::ios::binary);
  char magic[3] = {};
  in.read(magic, 3);
  // The signature is checked on the raw bytes because IMG_Load recognises a PNG by its content, so
  // a PNG saved under a .jpg name would pass the pixel checks below.
  EXPECT_EQ(std::string(magic, 3), "\xFF\xD8\xFF") << "not a JPEG";
  const Picture jpeg(out / "shot.jpg");
  const auto png = render(scene(), 540, 960, &res);
  ASSERT_TRUE(jpeg.ok());
  ASSERT_EQ(jpeg.w(), 540);
  ASSERT_EQ(jpeg.h(), 960);
  // The points lie well inside areas of one colour, away from edges where JPEG smears most: the
  // background, both halves of the portrait, the tinted button and the half-transparent one. The
  // tolerance of 24 covers the remaining loss.
  for (const auto& [x, y] : {std::pair{270, 500}, {100, 200}, {200, 200}, {400, 200}, {400, 450}})
    EXPECT_TRUE(near(jpeg.at(x, y), png->at(x, y), 24)) << x << "," << y << ": " << show(jpeg.at(x, y))
                                                        << " instead of " << show(png->at(x, y));
}

// A picture in three bands, red, green, blue: left to right when wide, top to bottom when tall.
void writeBands(const std::string& file, int w, int h) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  const bool wide = w > h;
  const Uint32 colors[3] = {SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 200, 0, 255),
                            SDL_MapRGBA(s->format, 0, 0, 220, 255)};
  for (int i = 0; i < 3; ++i) {
    // Each band is one pixel longer than a third, so integer division leaves no gap. At 200 pixels
    // the bands start at 0, 66 and 133 and are 67 long; a later band paints over any overlap, and
    // SDL clips what runs past the edge.
    SDL_Rect band = wide ? SDL_Rect{w * i / 3, 0, w / 3 + 1, h} : SDL_Rect{0, h * i / 3, w, h / 3 + 1};
    SDL_FillRect(s, &band, colors[i]);
  }
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

TEST_F(RenderTest, APhotoOfAnotherShapeCoversItsRectCroppedNeverSquashed) {
  writeBands(pack / "players/21.png", 600, 200);  // landscape: the middle third is a square
  writeBands(pack / "players/22.png", 200, 600);  // portrait
  platform_sdl::SdlResources res(pack.str(), game.str());
  auto cover = [](core::Rect r, const std::string& sprite) {
    core::DrawItem item = image(r, sprite);
    item.cover = true;
    return item;
  };
  // Cropping 600x200 to a square keeps x 200 to 400, exactly the green band, and the tall picture
  // works the same way vertically. The last item draws the landscape without cover, so all three
  // of its bands are squeezed into the square.
  const core::DrawList list{fill({0, 0, 1080, 1920}, kBackground), cover({100, 100, 400, 400}, "21"),
                            cover({600, 100, 400, 400}, "22"), image({100, 700, 400, 400}, "21")};
  auto p = render(list, 540, 960, &res);
  ASSERT_TRUE(p->ok());
  struct Spot {
    const char* what;
    int canvasX, canvasY;
    core::Color expected;
  };
  // The samples lie 10 canvas units inside the rects' edges, where a squashed photo would show red
  // or blue instead of green.
  const Spot spots[] = {
      {"the landscape's left edge shows its middle", 110, 300, kGreen},
      {"the landscape's right edge shows its middle", 490, 300, kGreen},
      {"the portrait's top shows its middle", 800, 110, kGreen},
      {"the portrait's bottom shows its middle", 800, 490, kGreen},
      {"nothing is drawn beyond the rect", 550, 300, kBackground},
      {"UI art is still stretched: its left band", 110, 900, {255, 0, 0, 255}},
      {"UI art is still stretched: its right band", 490, 900, {0, 0, 220, 255}},
  };
  for (const Spot& s : spots) {
    const core::Color got = p->at(s.canvasX / 2, s.canvasY / 2);
    EXPECT_TRUE(near(got, s.expected)) << s.what << ": " << show(got) << " instead of " << show(s.expected);
  }
}

}  // namespace
