#pragma once
// The browser's side of the window loop: the page calls a turn once per display frame
// (requestAnimationFrame) and gets control back after each, instead of a loop that sleeps.
#include <functional>
#include <string>

namespace platform_web {

// Calls turn every display frame until it returns false. Returns to the browser at once (the
// C++ stack is left as it is): whatever turn needs must live in what turn holds. An exception
// out of a turn stops the game with its message on the page.
void runMainLoop(std::function<bool()> turn);

// Tells the page what stopped the game (shown over the canvas, and on the console).
void showFatal(const std::string& message);

}  // namespace platform_web
