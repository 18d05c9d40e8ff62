#include "platform/web/main_loop.h"

#include <emscripten.h>

#include <exception>
#include <iostream>

extern "C" void pitchquiz_keep_runtime();  // platform/web/library.js

namespace platform_web {
namespace {

std::function<bool()>& current() {
  static std::function<bool()> turn;
  return turn;
}

// False once the game has ended (or stopped on an error, which the page then shows).
bool runTurn() {
  try {
    return current()();
  } catch (const std::exception& e) {
    showFatal(std::string("pitchquiz: ") + e.what());
  }
  return false;
}

void oneTurn() {
  if (!runTurn()) emscripten_cancel_main_loop();
}

}  // namespace

void runMainLoop(std::function<bool()> turn) {
  pitchquiz_keep_runtime();
  current() = std::move(turn);
  // The first turn runs at once, in the task that started the game: its frame is on screen at the
  // page's next paint rather than a display frame after it.
  if (!runTurn()) return;
  // 0: at the display's own rate; true: main() does not go on past this call.
  emscripten_set_main_loop(oneTurn, 0, true);
}

void showFatal(const std::string& message) {
  std::cerr << message << std::endl;
  MAIN_THREAD_EM_ASM({ if (Module.pitchquizFatal) Module.pitchquizFatal(UTF8ToString($0)); }, message.c_str());
}

}  // namespace platform_web
