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
  std::string format = "text";  // --format: how --check-content and --make-pack report, "text" or "json"
  std::vector<std::string> makePack;  // --make-pack ROSTER PHOTOS OUT: the three, or empty
  std::string crop = "face";  // --crop: how --make-pack crops photos (platform/images/portrait_crop.h)
  bool exportEvents = false;
  std::vector<std::string> report;  // --report FILE...: exported event files
  std::optional<std::uint64_t> seed;
  std::string lang;          // "" or a listed language's code ("en", "tr", "es": po/LINGUAS)
  bool offline = false;
  std::string services;      // --services URL: the services server ("" : the build's, if any)
  // The window's log on standard error: by default what a player needs (warnings and errors),
  // --verbose every line, --quiet errors only. The headless trace keeps every line.
  bool verbose = false;
  bool quiet = false;
};

// The exit code of a wrong command line (as in sysexits.h); 2 is taken by content and scene
// files that cannot be played.
inline constexpr int kUsageError = 64;
// The exit code of a copy that found its data directory played by another copy (EX_TEMPFAIL:
// try again once the other one is closed).
inline constexpr int kAlreadyRunning = 75;

// A services server's address the game can reach: http:// or https://, a host, maybe a port and a
// path, nothing a URL would have to escape.
bool validServicesUrl(const std::string& url);

// Parses argv; on --help, --version or an error prints and returns the exit code to end with.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// $XDG_DATA_HOME/pitchquiz, or ~/.local/share/pitchquiz: HOME when it is a full path, else the
// account's home from the password database.
std::string defaultDataDir();

}  // namespace app
