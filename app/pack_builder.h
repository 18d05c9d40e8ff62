#pragma once
// --make-pack runs in a program of its own, pitchquiz-make-pack: the photo libraries it needs
// (libvips, GLib and some seventy more) are then loaded by it alone, and the game's start pays
// for none of them. The game hands the whole command line over to it.
//   build tree  build/pitchquiz          ->  build/pitchquiz-make-pack
//   installed   <prefix>/games/pitchquiz ->  <prefix>/libexec/pitchquiz/pitchquiz-make-pack
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// The places the pack builder is looked for, for a game at `exe`, in order.
std::vector<std::string> packBuilderCandidates(const std::string& exe);

// Runs the pack builder in this process's place with this command line (its exit code is the
// game's); returns only when that cannot be done, having said why and where it looked, with 2
// (no pack made). The browser's build makes no packs and says so.
int runPackBuilder(const Options& options, int argc, char** argv);

}  // namespace app
