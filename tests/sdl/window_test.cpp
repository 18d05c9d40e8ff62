#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include "platform/sdl/video_drivers.h"
#include "sdl_fixtures.h"

namespace {

using platform_sdl::Window;
using T = core::InputEvent::Type;

// The window on SDL's dummy video driver: no display needed, the whole path still runs.
class WindowTest : public ::testing::Test {
 protected:
  sdl_test::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
};

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event mouseDown(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST_F(WindowTest, OpensPortraitAndTurnsEventsIntoCanvasInput) {
  ASSERT_TRUE(Window::displayAvailable());
  Window window;
  int w = 0, h = 0;
  SDL_GetWindowSize(window.sdlWindow(), &w, &h);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  EXPECT_STREQ(SDL_GetWindowTitle(window.sdlWindow()), "Pitch Quiz");
  EXPECT_TRUE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_RESIZABLE);

  window.pollEvents(0);  // whatever opening the window queued
  SDL_Event tab{};
  tab.type = SDL_KEYDOWN;
  tab.key.keysym.sym = SDLK_TAB;
  push(tab);
  push(mouseDown(270, 480));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  const auto events = window.pollEvents(50);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, T::keyNext);
  EXPECT_EQ(events[1].type, T::pointerDown);
  EXPECT_FLOAT_EQ(events[1].x, 540);
  EXPECT_FLOAT_EQ(events[1].y, 960);
  EXPECT_EQ(events[2].type, T::quit);
  EXPECT_TRUE(window.pollEvents(0).empty());
}

TEST_F(WindowTest, AResizedWindowIsLetterboxedForInputAndDrawing) {
  Window window;
  SDL_SetWindowSize(window.sdlWindow(), 960, 960);
  window.pollEvents(0);  // takes the new size
  push(mouseDown(210, 960));
  const auto events = window.pollEvents(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(events[0].x, 0);
  EXPECT_FLOAT_EQ(events[0].y, 1920);

  const core::Color green{0, 200, 0, 255};
  window.present({{core::DrawItem::Kind::fill, {0, 0, 1080, 1920}, green, {}, {}, 0, {}}});
  SDL_Renderer* target = SDL_GetRenderer(window.sdlWindow());
  ASSERT_NE(target, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(target, &ow, &oh);
  ASSERT_EQ(ow, 960);
  ASSERT_EQ(oh, 960);
  for (auto [x, expected] : {std::pair{100, core::Color{0, 0, 0, 255}}, {480, green}, {860, core::Color{0, 0, 0, 255}}}) {
    std::uint32_t pixel = 0;
    SDL_Rect one{x, 480, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(target, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    const core::Color got{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel), 255};
    EXPECT_TRUE(sdl_test::near(got, expected)) << "at x " << x << ": " << sdl_test::show(got);
  }
}

core::Color pixelAt(SDL_Renderer* target, int x, int y) {
  std::uint32_t pixel = 0;
  SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(target, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel),
          255};
}

TEST_F(WindowTest, AnUnchangedFrameIsDrawnAgainOnlyWhenTheWindowNeedsIt) {
  Window window;
  window.pollEvents(0);
  SDL_Renderer* target = SDL_GetRenderer(window.sdlWindow());
  const core::Color green{0, 200, 0, 255}, blue{0, 0, 200, 255}, red{255, 0, 0, 255};
  const core::DrawList a{{core::DrawItem::Kind::fill, {0, 0, 1080, 1920}, green, {}, {}, 0, {}}};
  core::DrawList b = a;
  b[0].color = blue;
  const auto scribble = [&] {  // stands for whatever else got onto the screen
    SDL_SetRenderDrawColor(target, red.r, red.g, red.b, 255);
    SDL_RenderClear(target);
  };
  struct Step {
    const char* what;
    bool windowEvent;
    const core::DrawList* frame;
    core::Color expected;
  };
  const Step steps[] = {
      {"the same frame is left as it is", false, &a, red},
      {"a changed frame is drawn", false, &b, blue},
      {"the same frame again is left", false, &b, red},
      {"after a window event it is drawn", true, &b, blue},
      {"the first frame back is drawn", false, &a, green},
  };
  window.present(a);
  EXPECT_TRUE(sdl_test::near(pixelAt(target, 270, 480), green));
  for (const Step& s : steps) {
    scribble();
    if (s.windowEvent) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_EXPOSED;
      push(e);
      window.pollEvents(0);
    }
    window.present(*s.frame);
    const core::Color got = pixelAt(target, 270, 480);
    EXPECT_TRUE(sdl_test::near(got, s.expected)) << s.what << ": " << sdl_test::show(got);
  }
}

}  // namespace

namespace {

TEST(VideoDrivers, OnlyDriversThatShowAWindowAreTried) {
  using platform_sdl::visibleVideoDrivers;
  const std::vector<std::string> debian = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};
  EXPECT_EQ(visibleVideoDrivers(debian, true), "x11,wayland,KMSDRM");
  EXPECT_EQ(visibleVideoDrivers(debian, false), "x11,KMSDRM");
  EXPECT_EQ(visibleVideoDrivers({"wayland", "x11"}, true), "wayland,x11");
  EXPECT_EQ(visibleVideoDrivers({"offscreen", "dummy"}, true), "");
  EXPECT_EQ(visibleVideoDrivers({}, true), "");
}

}  // namespace
