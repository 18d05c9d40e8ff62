#pragma once
// Pointer and key input as the window reports it, already mapped to the 1080x1920 canvas.
// The runtime turns it into button presses.
//
// Keys: Tab and the arrows move a focus ring over the shown buttons; Enter or Space (keyActivate)
// presses the focused button, or else the button whose scene file gives it the key "enter";
// Escape (keyBack) presses the button with the key "escape"; a digit or a letter (shortcut)
// presses the button with that key ("1", "h"). The topmost shown button wins. Only the buttons
// of the topmost shown panel that covers the whole canvas (and what is drawn after it) take any
// of this, the pointer's presses included; the ring never walks beneath such a panel.
//
// away and back: the player can no longer see the window (minimised, hidden) and can again; an
// advertisement is not watched in between.
#include <string>

namespace core {

struct InputEvent {
  enum class Type { pointerDown, pointerMove, pointerUp, keyNext, keyPrevious, keyActivate, keyBack, shortcut, quit, away, back } type;
  float x = 0, y = 0;  // canvas coordinates, for the pointer events
  std::string key = "";  // shortcut: "0".."9" or "a".."z"
};

}  // namespace core
