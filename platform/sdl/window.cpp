#include "platform/sdl/window.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#include <stdexcept>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <SDL_image.h>

#include "core/trace.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/video_drivers.h"

namespace platform_sdl {

bool Window::probeHeld_ = false;

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr Uint64 kFrameMs = 16;
// Frames drawn at most this far apart are a screen in motion, worth a backdrop of its still part.
// Slower changes (a flash every 100 ms, a countdown) are drawn whole: a backdrop there would be
// remade nearly as often as it is used, and its texture costs as much memory as the output.
constexpr Uint64 kMotionGapMs = 3 * kFrameMs;
// A wait this long means the screen stands still: the backdrop is only memory until it moves.
constexpr int kStillWaitMs = 100;
constexpr int kDisplayTries = 8;
constexpr Uint32 kDisplayRetryMs = 60;

// Before the window sleeps on a still screen: the textures and texts a screen change freed lie
// in the heap between blocks still in use, where the C library keeps them. Hand their pages back
// (a fraction of a millisecond, once a wait), so they do not add up from screen to screen.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool same(const core::DrawList& a, const core::DrawList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameItem(a[i], b[i])) return false;
  return true;
}

}  // namespace

bool Window::displayAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  limitToVisibleVideoDrivers();
  // An X server that is resetting (its last client just left) refuses connections for a
  // moment; a display that is named gets a few tries before it counts as missing.
  const char* named = SDL_getenv("DISPLAY");
  const int tries = named && *named ? kDisplayTries : 1;
  bool started = false;
  for (int i = 0; i < tries && !started; ++i) {
    if (i) SDL_Delay(kDisplayRetryMs);
    started = SDL_InitSubSystem(kSubsystems) == 0;
  }
  if (!started) {
    displayProblem_ = SDL_GetError();
    return false;
  }
  // Kept started for the window: starting video twice costs time, and a freshly started X
  // server resets when its last client leaves, refusing the next one for a moment.
  probeHeld_ = true;
  return true;
}

Window::Window() {
  // A click that focuses the window also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (probeHeld_) {
    probeHeld_ = false;  // the probe's start of the subsystems is this window's now
  } else {
    limitToVisibleVideoDrivers();
    if (SDL_InitSubSystem(kSubsystems) != 0)
      throw std::runtime_error(std::string("SDL: cannot start the video subsystem: ") + SDL_GetError());
  }
  window_.reset(SDL_CreateWindow("Pitch Quiz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, core::kCanvasWidth / 2,
                                 core::kCanvasHeight / 2, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("SDL: cannot open the window: " + why);
  }
  watchForDisplayLoss();  // from the moment another program can find the window
  SDL_SetWindowMinimumSize(window_.get(), core::kCanvasWidth / 8, core::kCanvasHeight / 8);
  target_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!target_) {
    core::logInfo(std::string("SDL: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
    target_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    software_ = true;
  }
  if (!target_) {
    const std::string why = SDL_GetError();
    window_.reset();
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("SDL: cannot draw into the window: " + why);
  }
  renderer_ = std::make_unique<Renderer>(target_.get());
  takeWindowSize();
  // Again: making a GL context puts back the error handler it found.
  watchForDisplayLoss();
}

Window::~Window() {
  if (windowLost()) {
    // The display has let the window go: asking it to destroy what is gone only draws errors.
    (void)renderer_.release();
    (void)target_.release();
    (void)window_.release();
    return;
  }
  backdrop_.forget();  // its texture belongs to the renderer below
  renderer_.reset();  // its textures belong to the renderer below
  target_.reset();
  window_.reset();
  SDL_QuitSubSystem(kSubsystems);
}

void Window::takeWindowSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  input_.setWindowSize(w, h);
}

std::vector<core::InputEvent> Window::pollEvents(int waitMs) {
  std::vector<core::InputEvent> out;
  SDL_Event e;
  if (windowLost()) {
    core::logWarning("the display destroyed the window; progress is saved");
    out.push_back(core::InputEvent{core::InputEvent::Type::quit});
    return out;
  }
  if ((waitMs < 0 || waitMs >= kStillWaitMs) && drawnSinceStill_) {
    backdrop_.forget();
    releaseFreedMemory();
    drawnSinceStill_ = false;  // an idle window wakes once a minute: nothing new to hand back
  }
  bool got = waitMs > 0    ? SDL_WaitEventTimeout(&e, waitMs) != 0
             : waitMs < 0 ? SDL_WaitEvent(&e) != 0
                          : SDL_PollEvent(&e) != 0;
  while (got) {
    if (e.type == SDL_WINDOWEVENT) stale_ = true;  // uncovered, shown, moved between displays...
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
      stale_ = true;
      backdrop_.forget();
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      takeWindowSize();
    } else if (auto in = input_.translate(e)) {
      out.push_back(*in);
    }
    got = SDL_PollEvent(&e) != 0;
  }
  return out;
}

void Window::wake() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;  // translates to no input; it only ends the wait
  SDL_PushEvent(&e);
}

void Window::setIcon(const std::string& pngPath) {
  SDL_Surface* icon = IMG_Load(pngPath.c_str());
  if (!icon) {
    core::logInfo("window: no icon from " + pngPath + " (" + IMG_GetError() + ")");
    return;
  }
  SDL_SetWindowIcon(window_.get(), icon);
  SDL_FreeSurface(icon);
}

void Window::present(const core::DrawList& list) {
  if (windowLost()) return;
  if (stale_ || !same(list, shown_)) {
    const Uint64 now = SDL_GetTicks64();
    renderer_->beginFrame();
    if (now - lastDrawn_ <= kMotionGapMs) {
      backdrop_.draw(target_.get(), *renderer_, list, shown_);
    } else {
      backdrop_.forget();
      renderer_->draw(list);
    }
    lastDrawn_ = now;
    drawnSinceStill_ = true;
    SDL_RenderPresent(target_.get());
    shown_ = list;
    stale_ = false;
  }
  // Whether drawn or not, a turn takes a display frame: where vsync does not hold the present
  // back (software drawing, a virtual display), a moving screen would otherwise spin.
  const Uint64 since = SDL_GetTicks64() - lastPresent_;
  if (since < kFrameMs) SDL_Delay(static_cast<Uint32>(kFrameMs - since));
  lastPresent_ = SDL_GetTicks64();
}

}  // namespace platform_sdl
