#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

namespace app {

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
  CLI::App cli{"Pitch Quiz: name the footballer in the photo."};
  cli.add_flag("--headless", out.headless, "Run with no window on a manual clock, driven by --script");
  cli.add_option("--script", out.script, "Headless: the script to run (- reads standard input)");
  cli.add_option("--data-dir", out.dataDir, "Where progress is kept (default: the XDG data dir)");
  cli.add_option("--content", out.contentDir, "The content pack to play (roster.tsv, players/<id>.png)");
  cli.add_option("--scenes", out.sceneDir, "Play these scene files (<index>-<name>.json) instead of the game's own");
  cli.add_option("--check-content", out.checkContent, "Check a content pack and print what is wrong");
  cli.add_flag("--export-events", out.exportEvents, "Print the stored analytics events as JSON lines");
  cli.add_option("--seed", out.seed, "Seed every random source, so a run repeats exactly");
  cli.add_option("--lang", out.lang, "The language of the texts instead of the system's")->check(CLI::IsMember({"tr", "en"}));
  cli.add_flag("--offline", out.offline, "Game services fail to sign in, as with no network");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (out.headless && out.script.empty()) {
    std::cerr << "pitchquiz: --headless needs --script FILE (or --script - to read standard input)\n";
    return 1;
  }
  if (!out.headless && !out.script.empty()) {
    std::cerr << "pitchquiz: --script works only with --headless\n";
    return 1;
  }
  return std::nullopt;
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/pitchquiz";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/pitchquiz";
  return "./pitchquiz-data";
}

}  // namespace app
