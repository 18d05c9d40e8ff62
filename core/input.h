#pragma once
// Pointer and key input as the window reports it, already mapped to the 1080x1920 canvas.
// The runtime turns it into button presses.
namespace core {

struct InputEvent {
  enum class Type { pointerDown, pointerMove, pointerUp, keyNext, keyPrevious, keyActivate, keyBack, quit } type;
  float x = 0, y = 0;  // canvas coordinates, for the pointer events
};

}  // namespace core
