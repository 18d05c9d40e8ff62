#pragma once
// The game's window: portrait, resizable, with the canvas letterboxed into it. It turns SDL's
// events into the game's input and shows each frame's DrawList.
#include <memory>
#include <string>
#include <vector>

#include "core/draw.h"
#include "core/input.h"
#include "platform/sdl/backdrop.h"
#include "platform/sdl/input.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/repaint.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/window_place.h"

namespace platform_sdl {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(const std::string& glRenderer);

class Window {
 public:
  // Opens the window; throws std::runtime_error when SDL cannot (check displayAvailable first).
  // It opens as large as the display's usable area holds, in the canvas's shape; with a
  // placeFile (window.txt in the data directory), where it was, as large, and fullscreen or not,
  // when the game last closed, and it keeps that there when it closes (platform/sdl/window_place.h).
  // With a verdictFile (renderer.txt in the data directory), whether OpenGL here draws on the
  // CPU is kept there, so that later starts need not start OpenGL to find out
  // (platform/sdl/gl_verdict.h); devices: where GPU devices are looked for.
  explicit Window(std::string placeFile = {}, std::string verdictFile = {}, std::string devices = "/dev");
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a window can be opened at all: the video subsystem starts. It is left started for
  // the Window made next, which takes it over.
  static bool displayAvailable();
  // Why the last displayAvailable() found none, in the video library's words.
  static const std::string& displayProblem() { return displayProblem_; }

  // The input since the last call. waitMs > 0: when nothing has happened yet, sleeps until
  // something does or waitMs pass (an idle screen costs next to nothing); 0: never waits;
  // negative: sleeps until something happens (input, a window event, wake()).
  std::vector<core::InputEvent> pollEvents(int waitMs);
  // Any thread, at any moment (also while a window ends or after): ends a sleep in pollEvents,
  // so work posted from elsewhere is done at once. Nothing while no window is open.
  static void wake();

  // Draws the frame and shows it. A frame the same as the one on screen is not drawn again
  // (unless the window was uncovered or resized meanwhile); the call then just waits out the
  // rest of a display frame, as vsync would, so a loop that presents every turn never spins.
  void present(const core::DrawList& list);

  // Makes the texture the item will be drawn with, at its place, without drawing anything: a
  // picture decoded, as a coming screen's first frame would. Spread over idle turns, so that
  // frame does not decode all of its pictures at once.
  void prepare(const core::DrawItem& item);

  // The window's own icon (title bar, task switcher) from a PNG; a file that cannot be read is
  // logged and the window keeps the desktop's default.
  void setIcon(const std::string& pngPath);

  SDL_Window* sdlWindow() const { return window_.get(); }
  // F11 and Alt+Enter switch between the window and the whole screen.
  void toggleFullscreen();
  bool fullscreen() const;
  // Its place and size as a window (while fullscreen, the ones it goes back to).
  const WindowPlace& place() const { return place_; }
  // Drawing with SDL's software renderer on the window's surface, only where a frame changed:
  // where there is no accelerated renderer, where OpenGL itself draws on the CPU (Mesa's
  // llvmpipe: virtual machines, a display with no GPU; known without starting OpenGL where it
  // can be, platform/sdl/gl_verdict.h), or where SDL_RENDER_DRIVER=software.
  bool softwareRendering() const { return software_; }

 private:
  void takeWindowSize();
  static std::vector<SDL_Rect> usableAreas();
  static WindowPlace defaultPlace(const std::vector<SDL_Rect>& usable);
  void takePlace();
  void savePlace();
  void fitToFrame();

  static bool probeHeld_;
  static inline std::string displayProblem_;  // displayAvailable() started the subsystems for the next window

  std::string placeFile_;
  WindowPlace place_;
  SDL_Rect fitArea_{};               // the usable area the window was fitted to
  SDL_Point fitSize_{};              // the size it was given there
  Uint64 fitUntil_ = 0;              // until then, waiting to hear of the frame (0: done)
  WindowPtr window_;
  RendererPtr target_;
  std::unique_ptr<Renderer> renderer_;
  InputMapper input_;
  bool software_ = false;
  Backdrop backdrop_;     // the still first items of a moving screen (accelerated drawing)
  Repaint repaint_;       // what changed, drawn alone (software drawing)
  core::DrawList shown_;  // what is on screen
  bool stale_ = true;     // the screen may not show shown_ any more
  Uint64 lastPresent_ = 0;
  Uint64 lastDrawn_ = 0;          // when a changed frame was last drawn
  bool drawnSinceStill_ = false;  // drawn since the last long wait began
};

}  // namespace platform_sdl
