#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string script;        // headless: the script file, "-" for standard input
  std::string dataDir;       // empty: the XDG data dir
  std::string contentDir;    // empty: the demo pack
  std::string sceneDir;      // empty: the game's own scene files
  std::string checkContent;  // --check-content DIR
  std::string format = "text";  // --format: how --check-content reports, "text" or "json"
  std::vector<std::string> makePack;  // --make-pack ROSTER PHOTOS OUT: the three, or empty
  bool exportEvents = false;
  std::optional<std::uint64_t> seed;
  std::string lang;          // "", "tr" or "en"
  bool offline = false;
};

// The exit code of a wrong command line (as in sysexits.h); 2 is taken by content and scene
// files that cannot be played.
inline constexpr int kUsageError = 64;

// Parses argv; on --help, --version or an error prints and returns the exit code to end with.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// $XDG_DATA_HOME/pitchquiz, or ~/.local/share/pitchquiz.
std::string defaultDataDir();

}  // namespace app
