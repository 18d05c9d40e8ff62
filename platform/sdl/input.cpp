/*
 * Turns one SDL event into at most one game event. Window events become quit, away or back, or
 * refresh the stored size and letterbox; keys are tried as focus and press keys first, then as
 * shortcuts. Mouse and finger positions both pass through pointer(), which maps them to the
 * canvas. The stored size has to follow the window, since finger fractions are multiplied by it
 * and the letterbox is built from it. One finger's press, moves and lift are tied together by
 * state kept between calls.
 */
#include "platform/sdl/input.h"

namespace platform_sdl {

using T = core::InputEvent::Type;

InputMapper::InputMapper(int windowWidth, int windowHeight)
    : width_(windowWidth), height_(windowHeight), box_(windowWidth, windowHeight) {}

void InputMapper::setWindowSize(int width, int height) {
  width_ = width;
  height_ = height;
  // Rebuilt together with the size, so that fingers and mouse keep landing on the same canvas
  // point.
  box_ = Letterbox(width, height);
}

// Nothing is clamped: a point on a black bar comes out beyond the canvas. In a 540x1200 window the
// scale is 0.5 and the top bar 120 high, so (270, 60) becomes (540, -120).
core::InputEvent InputMapper::pointer(T type, float windowX, float windowY) const {
  const Point p = box_.toCanvas(windowX, windowY);
  return {type, p.x, p.y};
}

namespace {

std::optional<T> keyEvent(const SDL_KeyboardEvent& k) {
  const bool shift = (k.keysym.mod & KMOD_SHIFT) != 0;
  switch (k.keysym.sym) {
    case SDLK_TAB: return shift ? T::keyPrevious : T::keyNext;
    case SDLK_DOWN:
    case SDLK_RIGHT: return T::keyNext;
    case SDLK_UP:
    case SDLK_LEFT: return T::keyPrevious;
    // A held key moves the focus on, but presses only once.
    case SDLK_RETURN:
    case SDLK_SPACE:
    case SDLK_KP_ENTER:
      if (k.repeat) return std::nullopt;
      return T::keyActivate;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      if (k.repeat) return std::nullopt;
      return T::keyBack;
    default: return std::nullopt;
  }
}

// Digits (the keypad's too) and letters, without Ctrl or Alt, which belong to the desktop.
std::optional<std::string> shortcutKey(const SDL_KeyboardEvent& k) {
  // Shift is let through, and the letter still comes out in lower case because the keycode ignores
  // it.
  if (k.repeat || (k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return std::nullopt;
  const SDL_Keycode c = k.keysym.sym;
  if (c >= SDLK_0 && c <= SDLK_9) return std::string(1, static_cast<char>('0' + (c - SDLK_0)));
  // SDL numbers the keypad from 1 to 9 and then 0, so 0 needs its own test below.
  if (c >= SDLK_KP_1 && c <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (c - SDLK_KP_1)));
  if (c == SDLK_KP_0) return std::string("0");
  if (c >= SDLK_a && c <= SDLK_z) return std::string(1, static_cast<char>('a' + (c - SDLK_a)));
  return std::nullopt;
}

}  // namespace

std::optional<core::InputEvent> InputMapper::translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return core::InputEvent{T::quit};
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return core::InputEvent{T::quit};
      // Falls through to the empty result: the game gets no event for a resize.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(e.window.data1, e.window.data2);
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        return core::InputEvent{T::away};
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_MAXIMIZED)  // a minimised window may come back maximised
        return core::InputEvent{T::back};
      return std::nullopt;
    case SDL_KEYDOWN:
      if (auto t = keyEvent(e.key)) return core::InputEvent{*t};
      if (auto key = shortcutKey(e.key)) return core::InputEvent{T::shortcut, 0, 0, *key};
      return std::nullopt;

    // Touches come in as finger events; the mouse events SDL makes up from them are dropped.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      return pointer(T::pointerDown, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    case SDL_MOUSEMOTION:
      // Movement without the left button held is dropped, so hovering sends nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return std::nullopt;
      return pointer(T::pointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      return pointer(T::pointerUp, static_cast<float>(e.button.x), static_cast<float>(e.button.y));

    // One finger drives the pointer; others are ignored until it lifts. Finger positions are
    // fractions of the window.
    case SDL_FINGERDOWN:
      // Finger events that SDL makes up from the mouse are dropped as well, or one click could
      // press twice.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_) return std::nullopt;
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      // A fraction of 0.5 in a window 540 wide gives 270, the same units as a mouse position.
      return pointer(T::pointerDown, e.tfinger.x * width_, e.tfinger.y * height_);
    case SDL_FINGERMOTION:
      if (!fingerDown_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID || e.tfinger.fingerId != finger_) return std::nullopt;
      return pointer(T::pointerMove, e.tfinger.x * width_, e.tfinger.y * height_);
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID || e.tfinger.fingerId != finger_) return std::nullopt;
      // Lets the next finger take over. finger_ keeps its old id, so it means something only while
      // fingerDown_ is set.
      fingerDown_ = false;
      return pointer(T::pointerUp, e.tfinger.x * width_, e.tfinger.y * height_);
    default: return std::nullopt;
  }
}

}  // namespace platform_sdl
