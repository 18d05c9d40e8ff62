/*
 * Feeds hand-built SDL events to an InputMapper and compares the optional result with the expected
 * type, canvas position or key name; an empty result means the event says nothing to the game.
 * Positions come out on a 1080x1920 canvas, after the letterbox bars of the window are taken off.
 * A mapper gets the window size when built and keeps state between calls, such as the current size
 * and the finger that is down, so the order of translate calls within one test matters.
 */
#include "platform/sdl/input.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform_sdl::InputMapper;
using T = core::InputEvent::Type;

// The repeat count is 0 for a fresh press and nonzero for the presses the system sends while a key
// is held; the mapper treats the two differently.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// Positions are window pixels. The last argument is the mouse's id: SDL_TOUCH_MOUSEID marks a
// click SDL made from a touch, which would count the same tap twice if it were let through.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

// The state is a mask of the buttons held during the move, not a button number, so
// SDL_BUTTON_LMASK makes a drag and 0 a hover.
SDL_Event mouseMove(int x, int y, Uint32 state, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  e.motion.which = which;
  return e;
}

// Unlike the mouse, x and y are fractions of the window from 0 to 1. The touch id 1 stands for an
// ordinary screen; SDL_MOUSE_TOUCHID marks a touch made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.touchId = touch;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct KeyCase {
  SDL_Keycode sym;
  Uint16 mod;
  Uint8 repeat;
  // Empty when the key must give no event at all.
  std::optional<T> expected;
};

TEST(InputMapper, KeysMoveTheFocusPressAndGoBack) {
  // Held arrows keep walking the focus, but a held Return, Escape or letter acts once, so one long
  // press cannot activate or go back several times. Ctrl with a letter is no shortcut.
  const KeyCase cases[] = {
      {SDLK_TAB, KMOD_NONE, 0, T::keyNext},         {SDLK_TAB, KMOD_LSHIFT, 0, T::keyPrevious},
      {SDLK_TAB, KMOD_RSHIFT, 0, T::keyPrevious},   {SDLK_DOWN, KMOD_NONE, 0, T::keyNext},
      {SDLK_RIGHT, KMOD_NONE, 0, T::keyNext},       {SDLK_UP, KMOD_NONE, 0, T::keyPrevious},
      {SDLK_LEFT, KMOD_NONE, 0, T::keyPrevious},    {SDLK_DOWN, KMOD_NONE, 1, T::keyNext},
      {SDLK_RETURN, KMOD_NONE, 0, T::keyActivate},  {SDLK_SPACE, KMOD_NONE, 0, T::keyActivate},
      {SDLK_KP_ENTER, KMOD_NONE, 0, T::keyActivate}, {SDLK_RETURN, KMOD_NONE, 1, std::nullopt},
      {SDLK_ESCAPE, KMOD_NONE, 0, T::keyBack},      {SDLK_AC_BACK, KMOD_NONE, 0, T::keyBack},
      {SDLK_ESCAPE, KMOD_NONE, 1, std::nullopt},    {SDLK_a, KMOD_NONE, 0, T::shortcut},
      {SDLK_a, KMOD_LCTRL, 0, std::nullopt},        {SDLK_h, KMOD_NONE, 1, std::nullopt},
      {SDLK_F1, KMOD_NONE, 0, std::nullopt},
  };
  InputMapper mapper(540, 960);
  for (const KeyCase& c : cases) {
    const auto got = mapper.translate(key(c.sym, c.mod, c.repeat));
    // Stops the test on a mismatch, so that below a present result always has an expected type to
    // compare with.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << SDL_GetKeyName(c.sym) << " repeat " << int(c.repeat);
    if (got) {
      EXPECT_EQ(got->type, *c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
  }
}

TEST(InputMapper, DigitsAndLettersAreShortcutsNamedByTheirCharacter) {
  // The keypad digits give the same names as the top row, so SDLK_KP_2 and SDLK_2 cannot be told
  // apart by the receiver.
  const std::pair<SDL_Keycode, std::string> cases[] = {
      {SDLK_1, "1"}, {SDLK_4, "4"}, {SDLK_0, "0"}, {SDLK_KP_2, "2"}, {SDLK_KP_0, "0"}, {SDLK_h, "h"}, {SDLK_z, "z"}};
  InputMapper mapper(540, 960);
  for (const auto& [sym, name] : cases) {
    const auto got = mapper.translate(key(sym, KMOD_NONE, 0));
    ASSERT_TRUE(got) << SDL_GetKeyName(sym);
    EXPECT_EQ(got->type, T::shortcut);
    EXPECT_EQ(got->key, name) << SDL_GetKeyName(sym);
  }
}

TEST(InputMapper, MousePressDragAndReleaseLandOnTheCanvasThroughTheLetterbox) {
  // The scale is 960 / 1920 = 0.5, so the canvas is 540 px wide and (960 - 540) / 2 = 210 px
  // remain on each side. A press at x = 210 is then canvas x = 0.
  InputMapper mapper(960, 960);  // square: bars of 210 px left and right
  const auto down = mapper.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 210, 0));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, T::pointerDown);
  EXPECT_FLOAT_EQ(down->x, 0);
  EXPECT_FLOAT_EQ(down->y, 0);

  // (480 - 210) / 0.5 = 540 and 480 / 0.5 = 960, the middle of the canvas.
  const auto drag = mapper.translate(mouseMove(480, 480, SDL_BUTTON_LMASK));
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->type, T::pointerMove);
  EXPECT_FLOAT_EQ(drag->x, 540);
  EXPECT_FLOAT_EQ(drag->y, 960);

  // The far corner: (750 - 210) / 0.5 = 1080, so the right edge of the canvas still counts as
  // 1080.
  const auto up = mapper.translate(mouseButton(SDL_MOUSEBUTTONUP, 750, 960));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, T::pointerUp);
  EXPECT_FLOAT_EQ(up->x, 1080);
  EXPECT_FLOAT_EQ(up->y, 1920);

  // A hover, the right button, and the mouse events SDL makes up from touches mean nothing.
  EXPECT_FALSE(mapper.translate(mouseMove(480, 480, 0)));
  EXPECT_FALSE(mapper.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 480, 480, SDL_BUTTON_RIGHT)));
  EXPECT_FALSE(mapper.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 480, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(mapper.translate(mouseMove(480, 480, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID)));
}

TEST(InputMapper, OneFingerDrivesThePointerInWindowFractions) {
  InputMapper mapper(1080, 2400);  // a tall phone: bars of 240 px above and below
  // Half of 2400 is 1200; less the 240 px bar that is 960 at scale 1.
  const auto down = mapper.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, T::pointerDown);
  EXPECT_FLOAT_EQ(down->x, 540);
  EXPECT_FLOAT_EQ(down->y, 960);

  // A second finger is ignored while the first is down.
  EXPECT_FALSE(mapper.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)));
  EXPECT_FALSE(mapper.translate(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f)));
  // Lifting the ignored finger must not end the press either: finger 7 goes on moving below.
  EXPECT_FALSE(mapper.translate(finger(SDL_FINGERUP, 8, 0.2f, 0.2f)));

  // 0.1 * 2400 = 240 px, just the height of the upper bar, so y comes out as 0.
  const auto move = mapper.translate(finger(SDL_FINGERMOTION, 7, 0.25f, 0.1f));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->type, T::pointerMove);
  EXPECT_FLOAT_EQ(move->x, 270);
  EXPECT_FLOAT_EQ(move->y, 0);

  const auto up = mapper.translate(finger(SDL_FINGERUP, 7, 1.f, 0.9f));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, T::pointerUp);
  EXPECT_FLOAT_EQ(up->x, 1080);
  EXPECT_FLOAT_EQ(up->y, 1920);

  // Lifted: another finger may take over; touches made up from the mouse are dropped.
  EXPECT_FALSE(mapper.translate(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
  // This also shows that the dropped touch did not take the pointer: had finger 9 been taken as
  // the one that is down, finger 8 would be ignored here.
  EXPECT_TRUE(mapper.translate(finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f)));
}

TEST(InputMapper, ResizingTheWindowReletterboxesAndClosingQuits) {
  InputMapper mapper(540, 960);
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 1920;
  resize.window.data2 = 1080;
  // A resize gives no event of its own; it only changes how later positions are mapped.
  EXPECT_FALSE(mapper.translate(resize));
  // The middle of the new window is the middle of the canvas. With the old 540x960 size the same
  // press would land at 1920, 1080, so a mapper that missed the resize fails here.
  const auto p = mapper.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 960, 540));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 540, 1e-3);
  EXPECT_NEAR(p->y, 960, 1e-3);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // Closing the window and the application's quit request must look the same to the game.
  for (const SDL_Event& e : {quit, close}) {
    const auto q = mapper.translate(e);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->type, T::quit);
  }
}

// A window the player cannot see (minimised, hidden) says so, and says when it is back; focus
// alone (another window in front, the game still in view) says nothing.
TEST(InputMapper, AMinimisedOrHiddenWindowIsAwayUntilItIsBack) {
  InputMapper mapper(540, 960);
  // One mapper takes all of these in turn, so a second away or back in a row is still reported,
  // not swallowed as already known.
  const std::pair<Uint8, std::optional<T>> cases[] = {
      {SDL_WINDOWEVENT_MINIMIZED, T::away}, {SDL_WINDOWEVENT_HIDDEN, T::away},
      {SDL_WINDOWEVENT_RESTORED, T::back},  {SDL_WINDOWEVENT_SHOWN, T::back},
      {SDL_WINDOWEVENT_MAXIMIZED, T::back}, {SDL_WINDOWEVENT_FOCUS_LOST, std::nullopt},
      {SDL_WINDOWEVENT_EXPOSED, std::nullopt},
  };
  for (const auto& [event, expected] : cases) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    const auto got = mapper.translate(e);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "window event " << int(event);
    if (got) {
      EXPECT_EQ(got->type, *expected) << "window event " << int(event);
    }
  }
}

}  // namespace
