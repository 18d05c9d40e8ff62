#pragma once
// SDL events as the game's input: mouse (left button), one finger at a time, the keys that move
// the focus and press, and closing the window. Pointer positions come out in canvas
// coordinates, through the letterbox of the window's current size.
#include <SDL.h>

#include <optional>

#include "core/input.h"
#include "platform/sdl/letterbox.h"

namespace platform_sdl {

class InputMapper {
 public:
  explicit InputMapper(int windowWidth = core::kCanvasWidth, int windowHeight = core::kCanvasHeight);

  // The window's size in the units of its mouse events (not its drawable pixels).
  void setWindowSize(int width, int height);
  const Letterbox& letterbox() const { return box_; }

  // The game's event for an SDL one, if it means anything to the game. A resize of the window
  // is taken in here and gives nothing.
  std::optional<core::InputEvent> translate(const SDL_Event& e);

 private:
  core::InputEvent pointer(core::InputEvent::Type type, float windowX, float windowY) const;

  int width_, height_;
  Letterbox box_;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace platform_sdl
