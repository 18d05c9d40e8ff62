#include "platform/sdl/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#include <mutex>
#include <stdexcept>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/trace.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/gl_verdict.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/video_drivers.h"

namespace platform_sdl {

bool Window::probeHeld_ = false;

namespace {

// wake() comes from any thread at any moment, also while the window ends, and SDL frees its
// event queue's lock as its events stop: a push then corrupted the heap. Wakes reach SDL only
// while a window is open, and a window ends only once no wake is under way.
std::mutex wakeGuard;
int openWindows = 0;  // guarded by wakeGuard

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr Uint64 kFrameMs = 16;
// Frames drawn at most this far apart are a screen in motion, worth a backdrop of its still part.
// Slower changes (a flash every 100 ms, a countdown) are drawn whole: a backdrop there would be
// remade nearly as often as it is used, and its texture costs as much memory as the output.
constexpr Uint64 kMotionGapMs = 3 * kFrameMs;
// A wait this long means the screen stands still: the backdrop is only memory until it moves.
constexpr int kStillWaitMs = 100;
constexpr int kDisplayTries = 8;
// How long a window manager gets to say how large the frame around the window is.
constexpr Uint64 kFrameWaitMs = 2000;
constexpr int kFitPollMs = 50;
constexpr Uint32 kDisplayRetryMs = 60;
// A page draws only through WebGL: its window is made for GL at once, since a window made without
// it is made again (its canvas measured and sized anew) when the renderer starts. A desktop window
// may end up drawn in software on its surface instead (below), so it is made without.
#if defined(__EMSCRIPTEN__)
constexpr Uint32 kGlWindow = SDL_WINDOW_OPENGL;
#else
constexpr Uint32 kGlWindow = 0;
#endif

// Before the window sleeps on a still screen: the textures and texts a screen change freed lie
// in the heap between blocks still in use, where the C library keeps them. Hand their pages back
// (a fraction of a millisecond, once a wait), so they do not add up from screen to screen.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The name (GL_RENDERER) of the CPU rasteriser the renderer SDL chose draws with; empty when it
// draws on a GPU, is no OpenGL renderer, or the user chose it (SDL_RENDER_DRIVER).
std::string cpuRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return {};
  const std::string name = info.name ? info.name : "";
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen && *chosen) return {};  // the user named a driver: it is used as it is
  if (name.rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
  const std::string rasteriser = gl ? reinterpret_cast<const char*>(gl) : "";
  return isSoftwareRasteriser(rasteriser) ? rasteriser : std::string();
}

// F11, or Alt with either Enter.
bool fullscreenKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return false;
  const SDL_Keycode k = e.key.keysym.sym;
  return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
}

bool same(const core::DrawList& a, const core::DrawList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameItem(a[i], b[i])) return false;
  return true;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
  std::string lower = glRenderer;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic",
                            "apple software renderer", "microsoft basic render"})
    if (lower.find(known) != std::string::npos) return true;
  return false;
}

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

Window::Window(std::string placeFile, std::string verdictFile, std::string devices)
    : placeFile_(std::move(placeFile)) {
  // A click that focuses the window also presses what it lands on.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (probeHeld_) {
    probeHeld_ = false;  // the probe's start of the subsystems is this window's now
  } else {
    limitToVisibleVideoDrivers();
    if (SDL_InitSubSystem(kSubsystems) != 0)
      throw std::runtime_error(std::string("SDL: cannot start the video subsystem: ") + SDL_GetError());
  }
  const std::vector<SDL_Rect> usable = usableAreas();
  bool fitted = true;  // placed to fit the display, not where it was saved
  WindowPlace place = defaultPlace(usable);
  if (!placeFile_.empty()) {
    std::string problem;
    if (const auto saved = readWindowPlace(placeFile_, &problem)) {
      if (const auto shown = placeOnDisplays(*saved, usable)) {
        place = *shown;
        fitted = false;
      } else {
        core::logInfo("the window's saved place is on no display now; it opens to fit the display");
      }
    } else if (!problem.empty()) {
      core::logWarning(problem + "; the window opens to fit the display (the file is written anew "
                    "when the game closes)");
    }
  }
  window_.reset(SDL_CreateWindow("Pitch Quiz", place.x, place.y, place.w, place.h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | kGlWindow |
                                     (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                                     (place.maximized ? SDL_WINDOW_MAXIMIZED : 0)));
  if (!window_) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("SDL: cannot open the window: " + why);
  }
  watchForDisplayLoss();  // from the moment another program can find the window
  SDL_SetWindowMinimumSize(window_.get(), kMinWindowWidth, kMinWindowHeight);
  // The frame the window manager puts around the window takes room too: once it says how much
  // (a moment after the window shows), the window is fitted to what is left.
  if (fitted && !place.fullscreen && !usable.empty()) {
    fitArea_ = usable.front();
    fitSize_ = {place.w, place.h};  // x: width, y: height
    fitUntil_ = SDL_GetTicks64() + kFrameWaitMs;
  }
  place_ = place;  // a window opened fullscreen or maximised goes back to this
  place_.fullscreen = false;
  place_.maximized = false;
  takePlace();
  // SDL_RENDER_DRIVER=software asks for the software renderer: no GL is started to find out.
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  software_ = chosen && SDL_strcasecmp(chosen, "software") == 0;
  const char* video = SDL_GetCurrentVideoDriver();
  const std::string display = displayKey(video ? video : "", devices);
  if (!software_ && !(chosen && *chosen)) {
    // Starting OpenGL only to learn that it draws on the CPU would cost the first frame as much
    // again: known without it where it can be.
    if (const std::string why = reasonToSkipOpenGl(verdictFile, display, devices); !why.empty()) {
      core::logInfo("SDL: " + why + ": drawing in software on the window's surface, OpenGL not started");
      software_ = true;
    }
  }
  if (!software_) {
    target_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!target_) {
      core::logInfo(std::string("SDL: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
      software_ = true;
    } else if (const std::string cpu = cpuRasteriser(target_.get()); !cpu.empty()) {
      // A GL that rasterises on the CPU redraws and uploads the whole window every frame; SDL's
      // own software renderer on the window's surface draws and sends only what changed.
      core::logInfo("SDL: OpenGL draws on the CPU here (" + cpu + "): drawing in software on the window's surface");
      std::string why;
      if (!verdictFile.empty() && !rememberCpuRenderer(verdictFile, display, cpu, &why))
        core::logInfo("the renderer's verdict is not kept (" + why + "): the next start asks OpenGL again");
      target_.reset();
      software_ = true;
    } else if (!verdictFile.empty() && !(chosen && *chosen)) {
      forgetCpuRenderer(verdictFile);  // a verdict of another display, or of one whose GPU came since
    }
  }
  if (software_) {
    // The window's surface as the display's own pixels, not a texture of a GL renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    target_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!target_ && !chosen) {  // no surface to draw on: the GL on the CPU is still a way to draw
      core::logInfo(std::string("SDL: no surface to draw on (") + SDL_GetError() + "), drawing through OpenGL");
      target_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
      software_ = false;
    }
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
  std::lock_guard hold(wakeGuard);
  ++openWindows;
}

Window::~Window() {
  {
    std::lock_guard hold(wakeGuard);
    --openWindows;
  }
  savePlace();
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

std::vector<SDL_Rect> Window::usableAreas() {
  std::vector<SDL_Rect> out;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back(r);
  }
  return out;
}

WindowPlace Window::defaultPlace(const std::vector<SDL_Rect>& usable) {
  // No display to measure: half the canvas, as before there were displays to fit.
  const SDL_Rect fit = usable.empty() ? SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, core::kCanvasWidth / 2,
                                                 core::kCanvasHeight / 2}
                                      : portraitFit(usable.front());
  return {fit.x, fit.y, fit.w, fit.h, false};
}

void Window::takePlace() {
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowPosition(window_.get(), &place_.x, &place_.y);
  SDL_GetWindowSize(window_.get(), &place_.w, &place_.h);
  // Kept as where its frame is: a window manager puts a new window's frame where it is asked
  // to, so the next launch opens exactly here instead of a title bar lower each time.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0) {
    place_.x -= left;
    place_.y -= top;
  }
}

void Window::savePlace() {
  if (placeFile_.empty() || !window_ || windowLost() || place_.w <= 0) return;
  WindowPlace p = place_;
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  p.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  p.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  std::string why;
  if (!writeWindowPlace(placeFile_, p, &why)) core::logWarning("the window's place is not kept: " + why);
}

void Window::fitToFrame() {
  int w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  const bool moved = w != fitSize_.x || h != fitSize_.y || fullscreen();  // the user's now
  if (moved || SDL_GetTicks64() > fitUntil_) {
    fitUntil_ = 0;
    return;
  }
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0 || top + bottom + left + right == 0)
    return;
  fitUntil_ = 0;
  const SDL_Rect fit = portraitFit({fitArea_.x + left, fitArea_.y + top, fitArea_.w - left - right,
                                    fitArea_.h - top - bottom});
  if (fit.w == w && fit.h == h) return;
  SDL_SetWindowSize(window_.get(), fit.w, fit.h);
  SDL_SetWindowPosition(window_.get(), fit.x, fit.y);
}

void Window::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    core::logWarning(std::string("SDL: cannot switch fullscreen: ") + SDL_GetError());
  stale_ = true;
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0; }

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
  if (fitUntil_) waitMs = waitMs < 0 ? kFitPollMs : std::min(waitMs, kFitPollMs);
  bool got = waitMs > 0    ? SDL_WaitEventTimeout(&e, waitMs) != 0
             : waitMs < 0 ? SDL_WaitEvent(&e) != 0
                          : SDL_PollEvent(&e) != 0;
  while (got) {
    if (e.type == SDL_WINDOWEVENT) stale_ = true;  // uncovered, shown, moved between displays...
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
      stale_ = true;
      backdrop_.forget();
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      takePlace();
    if (fullscreenKey(e)) {
      if (!e.key.repeat) toggleFullscreen();  // the window's own keys: the game never sees them
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      takeWindowSize();
    } else if (auto in = input_.translate(e)) {
      out.push_back(*in);
    }
    got = SDL_PollEvent(&e) != 0;
  }
  if (fitUntil_) fitToFrame();
  return out;
}

void Window::wake() {
  std::lock_guard hold(wakeGuard);
  if (openWindows == 0) return;  // no window sleeps: nothing to end
  SDL_Event e{};
  e.type = SDL_USEREVENT;  // translates to no input; it only ends the wait
  SDL_PushEvent(&e);
}

void Window::setIcon(const std::string& pngPath) {
#if defined(__EMSCRIPTEN__)
  // A page's window has no icon of its own (the tab shows the site's): nothing to decode for it
  // before the first frame.
  (void)pngPath;
  return;
#endif
  std::string why;
  const SurfacePtr icon = loadPicture(pngPath, &why);  // PNG, as every picture of the game's
  if (!icon) {
    core::logInfo("window: no icon from " + pngPath + " (" + why + ")");
    return;
  }
  SDL_SetWindowIcon(window_.get(), icon.get());
}

void Window::present(const core::DrawList& list) {
  if (windowLost()) return;
  if (software_ && (stale_ || !same(list, shown_))) {
    renderer_->beginFrame();
    if (stale_) repaint_.forget();
    const std::vector<SDL_Rect> changed = repaint_.draw(*renderer_, list);
    SDL_RenderFlush(target_.get());
    if (repaint_.wasWhole())
      SDL_UpdateWindowSurface(window_.get());
    else if (!changed.empty())
      SDL_UpdateWindowSurfaceRects(window_.get(), changed.data(), static_cast<int>(changed.size()));
    drawnSinceStill_ = true;
    shown_ = list;
    stale_ = false;
  } else if (stale_ || !same(list, shown_)) {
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
  // In a browser the page paces the turns (one per display frame), and a delay there only spins.
#if !defined(__EMSCRIPTEN__)
  const Uint64 since = SDL_GetTicks64() - lastPresent_;
  if (since < kFrameMs) SDL_Delay(static_cast<Uint32>(kFrameMs - since));
#endif
  lastPresent_ = SDL_GetTicks64();
}

void Window::prepare(const core::DrawItem& item) {
  if (windowLost() || item.kind != core::DrawItem::Kind::image) return;
  (void)renderer_->extent(item);
}

}  // namespace platform_sdl
