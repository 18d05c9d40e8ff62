/*
 * Drives real windows without a display: synthetic events go into SDL's queue, pollEvents turns
 * them into game input or window changes, and present draws frames whose pixels are read back from
 * the window's renderer. Most tests poll once right after opening, so that events queued by the
 * opening itself do not mix with their own. The place tests open windows one after another on the
 * same file, each starting from what the last one left. Two plain tests at the end check how
 * renderer and driver names are sorted.
 */
#include "platform/sdl/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/sdl/video_drivers.h"
#include "sdl_fixtures.h"

namespace {

using platform_sdl::Window;
using T = core::InputEvent::Type;

// The window on SDL's dummy video driver: no display needed, the whole path still runs.
class WindowTest : public ::testing::Test {
 protected:
  // SDL reads this variable when its video starts, so it is set while the fixture is built, before
  // a test body opens a window, and restored after the body's windows are gone.
  sdl_test::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on without the event.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// The position is in window pixels; pollEvents reports it in canvas units.
SDL_Event mouseDown(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST_F(WindowTest, OpensAsLargeAsTheDisplayHoldsAndTurnsEventsIntoCanvasInput) {
  ASSERT_TRUE(Window::displayAvailable());
  Window window;
  SDL_Rect usable;
  // Asked after the window is built, because SDL knows its displays only once video is running.
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  const SDL_Rect fit = platform_sdl::portraitFit(usable);
  int w = 0, h = 0;
  SDL_GetWindowSize(window.sdlWindow(), &w, &h);
  EXPECT_EQ(w, fit.w);
  EXPECT_EQ(h, fit.h);
  EXPECT_EQ(h, usable.h);  // the dummy display is landscape: the window is as tall as it
  EXPECT_STREQ(SDL_GetWindowTitle(window.sdlWindow()), "Pitch Quiz");
  EXPECT_TRUE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_RESIZABLE);

  window.pollEvents(0);  // whatever opening the window queued
  SDL_Event tab{};
  tab.type = SDL_KEYDOWN;
  tab.key.keysym.sym = SDLK_TAB;
  push(tab);
  push(mouseDown(w / 2, h / 2));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  const auto events = window.pollEvents(50);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, T::keyNext);
  EXPECT_EQ(events[1].type, T::pointerDown);
  // The window's centre is the centre of the 1080x1920 canvas. The tolerance covers whole pixels:
  // in a window 432 wide, one pixel spans 2.5 canvas units.
  EXPECT_NEAR(events[1].x, 540, 3);
  EXPECT_NEAR(events[1].y, 960, 3);
  EXPECT_EQ(events[2].type, T::quit);
  EXPECT_TRUE(window.pollEvents(0).empty());
}

TEST_F(WindowTest, AResizedWindowIsLetterboxedForInputAndDrawing) {
  Window window;
  // The canvas scales by 960 / 1920 = 0.5 to 540x960, leaving bars of (960 - 540) / 2 = 210 on
  // each side. A click at (210, 960) is therefore canvas (0, 1920).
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
  // The picture covers x 210 to 749, so 100 and 860 fall in the black bars and 480 inside it.
  for (auto [x, expected] : {std::pair{100, core::Color{0, 0, 0, 255}}, {480, green}, {860, core::Color{0, 0, 0, 255}}}) {
    std::uint32_t pixel = 0;
    SDL_Rect one{x, 480, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(target, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    const core::Color got{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel), 255};
    EXPECT_TRUE(sdl_test::near(got, expected)) << "at x " << x << ": " << sdl_test::show(got);
  }
}

// A failed read leaves the pixel 0, which comes back as black and matches none of the colours its
// callers expect.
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
  // Painted behind the window's back, so red still there after present means that nothing was
  // drawn.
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
  // The rows depend on their order, since each frame is compared with the one presented just
  // before it. In the last row frame a is drawn although it was shown earlier, because b came in
  // between.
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

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST_F(WindowTest, F11AndAltEnterSwitchFullscreenAndTheGameNeverSeesThem) {
  Window window;
  window.pollEvents(0);
  // Fullscreen carries over from row to row, starting from a windowed state, so a row moved or
  // removed changes what the later ones should expect.
  const struct {
    SDL_Event e;
    bool fullscreen;
    std::size_t inputs;
  } steps[] = {
      {key(SDLK_F11), true, 0},
      {key(SDLK_F11, KMOD_NONE, true), true, 0},  // held: it does not flicker
      {key(SDLK_RETURN, KMOD_LALT), false, 0},
      {key(SDLK_KP_ENTER, KMOD_RALT), true, 0},
      {key(SDLK_RETURN), true, 1},  // Enter alone is the game's
      {key(SDLK_RETURN, KMOD_LALT), false, 0},
  };
  for (const auto& s : steps) {
    push(s.e);
    EXPECT_EQ(window.pollEvents(0).size(), s.inputs);
    EXPECT_EQ(window.fullscreen(), s.fullscreen);
  }
}

TEST_F(WindowTest, ItsPlaceSizeAndFullscreenAreKeptAcrossLaunches) {
  sdl_test::TempDir dir;
  const std::string file = dir / "window.txt";
  {
    Window first(file);
    SDL_SetWindowPosition(first.sdlWindow(), 40, 30);
    SDL_SetWindowSize(first.sdlWindow(), 300, 500);
    // Polled before F11 so that the window takes its new position and size while it is still
    // windowed.
    first.pollEvents(0);
    push(key(SDLK_F11));
    first.pollEvents(0);
    ASSERT_TRUE(first.fullscreen());
  }
  const auto saved = platform_sdl::readWindowPlace(file, nullptr);
  ASSERT_TRUE(saved);
  // The saved rectangle is the windowed one, not the screen's, so leaving fullscreen in a later
  // launch has a place to return to.
  EXPECT_EQ(*saved, (platform_sdl::WindowPlace{40, 30, 300, 500, true}));
  {
    Window second(file);
    EXPECT_TRUE(second.fullscreen());
    // place() leaves its fullscreen flag false even while fullscreen() is true, unlike the place
    // in the file.
    EXPECT_EQ(second.place(), (platform_sdl::WindowPlace{40, 30, 300, 500, false}));
    push(key(SDLK_F11));
    second.pollEvents(0);
    EXPECT_FALSE(second.fullscreen());
  }
  EXPECT_FALSE(platform_sdl::readWindowPlace(file, nullptr)->fullscreen);

  // A damaged file: the window fits the display, says why, and the file is written anew.
  std::ofstream(file, std::ios::trunc) << "x 0\ny 0\nwidth 99999\nheight 768\nfullscreen 0\n";
  // Made before the third window, whose complaint about the file must be caught, and after the
  // first two, whose lines would otherwise be counted.
  sdl_test::TraceRecorder trace;
  {
    Window third(file);
    SDL_Rect usable;
    SDL_GetDisplayUsableBounds(0, &usable);
    EXPECT_EQ(third.place().h, platform_sdl::portraitFit(usable).h);
    EXPECT_FALSE(third.fullscreen());
  }
  std::vector<std::string> logs;
  for (const std::string& line : trace.of("log"))  // the renderer's lines ("SDL: ...") aside
    if (line.find("window") != std::string::npos && line.rfind("SDL: ", 0) != 0) logs.push_back(line);
  ASSERT_EQ(logs.size(), 1u);
  // Position 0 means the message opens with the file's path.
  EXPECT_EQ(logs[0].find(file + " has a width of '99999'"), 0u) << logs[0];
  EXPECT_NE(logs[0].find(file + " has a width of '99999'"), std::string::npos) << logs[0];
  EXPECT_TRUE(platform_sdl::readWindowPlace(file, nullptr));
}

// The ad network's thread wakes the window whenever its work is done, also while the window
// closes. SDL frees its event queue's lock as the window's events stop: a wake in between
// corrupted the heap (an abort within a few hundred windows). Wakes now reach SDL only while a
// window is open.
TEST_F(WindowTest, WakesFromAnotherThreadWhileWindowsOpenAndCloseHarmNothing) {
  std::atomic<bool> stop{false};
  std::atomic<long> wakes{0};
  std::thread waker([&] {
    while (!stop) {
      Window::wake();
      ++wakes;
    }
  });
  // No ASSERT belongs between starting the thread and joining it: an early return would destroy a
  // joinable std::thread, which ends the whole process.
  for (int i = 0; i < 1000; ++i) {
    Window window;
    window.pollEvents(0);
  }
  stop = true;
  waker.join();
  // Fails if the thread got no turn before stop was set, in which case the loop above proved
  // nothing.
  EXPECT_GT(wakes.load(), 0);
  Window::wake();  // no window: nothing to wake, and nothing to fail
}

}  // namespace

namespace {

// The marks may stand anywhere in the name, as in "Gallium 0.4 on softpipe". LLVM alone is not
// one: the radeonsi name contains it and is still a GPU, while llvmpipe is not.
TEST(SoftwareRasteriser, GlRenderersThatDrawOnTheCpuAreKnown) {
  using platform_sdl::isSoftwareRasteriser;
  for (const char* cpu : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Gallium 0.4 on softpipe",
                          "Mesa DRI swrast", "Software Rasterizer", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))",
                          "GDI Generic", "Apple Software Renderer"})
    EXPECT_TRUE(isSoftwareRasteriser(cpu)) << cpu;
  for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
                          "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "virgl", "Apple M1", ""})
    EXPECT_FALSE(isSoftwareRasteriser(gpu)) << gpu;
}

TEST(VideoDrivers, OnlyDriversThatShowAWindowAreTried) {
  using platform_sdl::visibleVideoDrivers;
  // The flag decides only about wayland: with false it drops out and x11 and KMSDRM stay. The
  // offscreen, dummy and evdev drivers are left out either way.
  const std::vector<std::string> debian = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};
  EXPECT_EQ(visibleVideoDrivers(debian, true), "x11,wayland,KMSDRM");
  EXPECT_EQ(visibleVideoDrivers(debian, false), "x11,KMSDRM");
  // The given order is kept, not replaced by a fixed preference.
  EXPECT_EQ(visibleVideoDrivers({"wayland", "x11"}, true), "wayland,x11");
  EXPECT_EQ(visibleVideoDrivers({"offscreen", "dummy"}, true), "");
  EXPECT_EQ(visibleVideoDrivers({}, true), "");
}

}  // namespace
