#pragma once
// Runs a script against a Game on its manual clock and prints the trace.
#include <istream>

#include "app/game.h"

namespace app {

// Returns the exit code: 0 when every command ran, 1 at the first one that could not.
int runScript(Game& game, std::istream& script);

}  // namespace app
