// Where the window opens: the largest portrait window a display holds, and the place kept from
// the last launch, read back as written, refused when damaged, and moved where a display shows it.
#include "platform/sdl/window_place.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

#include "sdl_fixtures.h"

namespace {

using platform_sdl::placeOnDisplays;
using platform_sdl::portraitFit;
using platform_sdl::readWindowPlace;
using platform_sdl::WindowPlace;
using platform_sdl::writeWindowPlace;

TEST(PortraitFit, TheLargestWindowOfTheCanvasShapeInTheUsableArea) {
  const struct {
    SDL_Rect usable;
    SDL_Rect window;
  } cases[] = {
      {{0, 0, 1366, 768}, {467, 0, 432, 768}},        // a laptop: as tall as the screen
      {{0, 27, 1366, 741}, {475, 27, 416, 741}},      // under a top panel
      {{1920, 0, 1920, 1080}, {2576, 0, 607, 1080}},  // the second display of two
      {{0, 0, 1080, 2400}, {0, 240, 1080, 1920}},     // a portrait screen: as wide as it
      {{0, 0, 400, 1200}, {0, 244, 400, 711}},
      {{0, 0, 100, 100}, {-17, -70, 135, 240}},       // never below the smallest window
  };
  for (const auto& c : cases) {
    const SDL_Rect got = portraitFit(c.usable);
    EXPECT_TRUE(got.x == c.window.x && got.y == c.window.y && got.w == c.window.w && got.h == c.window.h)
        << c.usable.w << "x" << c.usable.h << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
  }
}

TEST(WindowPlaceFile, ReadsBackWhatWasWrittenAndNothingWhenThereIsNone) {
  sdl_test::TempDir dir;
  const std::string file = dir / "window.txt";
  std::string problem;
  EXPECT_FALSE(readWindowPlace(file, &problem));
  EXPECT_EQ(problem, "");  // the first launch is no problem
  for (const WindowPlace p : {WindowPlace{-1200, 40, 432, 768, true}, WindowPlace{10, 0, 135, 240, false},
                              WindowPlace{300, 50, 432, 768, false, true}}) {
    std::string why;
    ASSERT_TRUE(writeWindowPlace(file, p, &why)) << why;
    const auto back = readWindowPlace(file, &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, p);
  }
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  // A file of an older version, which kept no maximised state: the window was not maximised.
  std::ofstream(file, std::ios::trunc) << "x 10\ny 20\nwidth 432\nheight 768\nfullscreen 0\n";
  const auto older = readWindowPlace(file, &problem);
  ASSERT_TRUE(older) << problem;
  EXPECT_EQ(*older, (WindowPlace{10, 20, 432, 768, false, false}));
}

// Whatever stands in the temporary file's place is replaced, not written through: a FIFO held
// the window's close for ever, a symbolic link had the place written into the file it names.
TEST(WindowPlaceFile, TheTemporaryFileIsMadeAfreshWhateverStandsThere) {
  sdl_test::TempDir dir;
  const std::string file = dir / "window.txt", other = dir / "other.txt";
  std::ofstream(other) << "someone else's\n";
  std::filesystem::create_symlink(other, file + ".new");
  std::string why;
  ASSERT_TRUE(writeWindowPlace(file, WindowPlace{1, 2, 432, 768, false}, &why)) << why;
  std::ifstream kept(other);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's\n");
  ASSERT_EQ(::mkfifo((file + ".new").c_str(), 0600), 0);
  auto done = std::make_shared<std::promise<bool>>();
  std::thread([file, done] { done->set_value(writeWindowPlace(file, WindowPlace{3, 4, 432, 768, false}, nullptr)); }).detach();
  auto written = done->get_future();
  ASSERT_EQ(written.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the write hangs";
  EXPECT_TRUE(written.get());
  std::string problem;
  EXPECT_EQ(readWindowPlace(file, &problem), (WindowPlace{3, 4, 432, 768, false})) << problem;
}

TEST(WindowPlaceFile, ADamagedFileIsRefusedNamingWhatIsWrong) {
  sdl_test::TempDir dir;
  const std::string file = dir / "window.txt";
  const std::string good = "x 10\ny 20\nwidth 432\nheight 768\n";
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {good, "has no fullscreen"},
      {good + "fullscreen 2\n", "has a fullscreen of '2', not a number from 0 to 1"},
      {"x 10\ny 20\nwidth 432\nheight 76x\nfullscreen 0\n", "has a height of '76x'"},
      {"x 10\ny 20\nwidth 100\nheight 768\nfullscreen 0\n", "has a width of '100'"},
      {good + "fullscreen 0\nheight 700\n", "names height twice"},
      {good + "fullscreen 0\nmaximized 5\n", "has a maximized of '5', not a number from 0 to 1"},
      {good + "fullscreen 0\ncolour 3\n", "names colour, which is not a window's"},
      {good + "fullscreen\n", "line 5 is not <key> <number>"},
      {"x 99999999999\ny 20\nwidth 432\nheight 768\nfullscreen 0\n", "has a x of '99999999999'"},
      {std::string(5000, '#'), "is too large"},
      {std::string("\x89PNG\r\n\x1a\n", 8), "line 1 is not <key> <number>"},
      // Control bytes are spelt out, never sent to the terminal; a long word is cut.
      {good + "fullscreen 0\n\x1b]0;owned\x07 1\n", "names \\x1b]0;owned\\x07, which"},
      {"x 1\x1b[2J\ny 20\nwidth 432\nheight 768\nfullscreen 0\n", "has a x of '1\\x1b[2J'"},
      {good + "fullscreen 0\n" + std::string(100, 'k') + " 1\n", "names " + std::string(40, 'k') + "..., which"},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    std::string problem;
    EXPECT_FALSE(readWindowPlace(file, &problem)) << c.says;
    EXPECT_NE(problem.find(file), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  std::string problem;
  EXPECT_FALSE(readWindowPlace(file, &problem));
  EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;
}

TEST(WindowPlaceOnDisplays, ASavedPlaceOpensWhereADisplayShowsIt) {
  const std::vector<SDL_Rect> two{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
  const struct {
    const char* what;
    WindowPlace saved;
    std::vector<SDL_Rect> usable;
    std::optional<WindowPlace> opens;
  } cases[] = {
      {"on the first display", {100, 0, 432, 768, false}, two, WindowPlace{100, 0, 432, 768, false}},
      {"on the second", {2000, 10, 600, 1066, true}, two, WindowPlace{2000, 10, 600, 1066, true}},
      {"its top edge on a display, the rest below it: moved up to show whole",
       {200, 700, 432, 768, false}, two, WindowPlace{200, 0, 432, 768, false}},
      {"the second display gone", {2000, 10, 600, 1066, false}, {two[0]}, std::nullopt},
      {"too large for the display it is on now", {0, 0, 600, 1066, false}, {two[0]}, WindowPlace{0, 0, 432, 768, false}},
      {"above every display", {100, -900, 432, 768, false}, two, std::nullopt},
      {"only a sliver of its top edge shows", {-400, 0, 432, 768, false}, two, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = placeOnDisplays(c.saved, c.usable);
    EXPECT_EQ(got.has_value(), c.opens.has_value()) << c.what;
    if (got && c.opens) {
      EXPECT_EQ(*got, *c.opens) << c.what << ": " << got->x << "," << got->y << " " << got->w << "x" << got->h;
    }
  }
}

}  // namespace
