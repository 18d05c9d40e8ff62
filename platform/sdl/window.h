#pragma once
// The game's window: portrait, resizable, with the canvas letterboxed into it. It turns SDL's
// events into the game's input and shows each frame's DrawList.
#include <memory>
#include <vector>

#include "core/draw.h"
#include "core/input.h"
#include "platform/sdl/backdrop.h"
#include "platform/sdl/input.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class Window {
 public:
  // Opens the window; throws std::runtime_error when SDL cannot (check displayAvailable first).
  Window();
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
  // Any thread: ends a sleep in pollEvents, so work posted from elsewhere is done at once.
  static void wake();

  // Draws the frame and shows it. A frame the same as the one on screen is not drawn again
  // (unless the window was uncovered or resized meanwhile); the call then just waits out the
  // rest of a display frame, as vsync would, so a loop that presents every turn never spins.
  void present(const core::DrawList& list);

  // The window's own icon (title bar, task switcher) from a PNG; a file that cannot be read is
  // logged and the window keeps the desktop's default.
  void setIcon(const std::string& pngPath);

  SDL_Window* sdlWindow() const { return window_.get(); }
  bool softwareRendering() const { return software_; }

 private:
  void takeWindowSize();

  static bool probeHeld_;
  static inline std::string displayProblem_;  // displayAvailable() started the subsystems for the next window

  WindowPtr window_;
  RendererPtr target_;
  std::unique_ptr<Renderer> renderer_;
  InputMapper input_;
  bool software_ = false;
  Backdrop backdrop_;     // the still first items of a moving screen
  core::DrawList shown_;  // what is on screen
  bool stale_ = true;     // the screen may not show shown_ any more
  Uint64 lastPresent_ = 0;
  Uint64 lastDrawn_ = 0;          // when a changed frame was last drawn
  bool drawnSinceStill_ = false;  // drawn since the last long wait began
};

}  // namespace platform_sdl
