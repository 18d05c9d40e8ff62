#include "app/options.h"

#include <CLI/CLI.hpp>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "build_settings.h"
#include "platform/sdl/locale.h"

namespace app {

namespace {

// What CLI11 says, in the shape of the game's own messages.
class Formatter final : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string /*name*/) const override {
    return CLI::Formatter::make_usage(app, "pitchquiz");
  }
};

int usageError(const std::string& message) {
  std::cerr << "pitchquiz: " << message << "\nRun with --help for more information.\n";
  return kUsageError;
}

}  // namespace

bool validServicesUrl(const std::string& url) {
  std::string rest;
  if (url.starts_with("http://")) rest = url.substr(7);
  else if (url.starts_with("https://")) rest = url.substr(8);
  else return false;
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty()) return false;
  for (char c : rest)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']' ||
          c == '/' || c == '_'))
      return false;
  return true;
}

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
  CLI::App cli{"Pitch Quiz: name the footballer in the photo."};
  cli.formatter(std::make_shared<Formatter>());
  // Plain flags, answered once the whole line has parsed: "--version --bogus" is a wrong line.
  bool help = false, version = false;
  cli.set_help_flag();
  cli.add_flag("-h,--help", help, "Print this help message and exit");
  cli.add_flag("--version", version, "Print the version and exit");
  std::string seed;
  cli.add_flag("--headless", out.headless, "Run with no window on a manual clock, driven by --script");
  cli.add_option("--script", out.script, "Headless: the script to run (- reads standard input)")->type_name("FILE");
  cli.add_option("--data-dir", out.dataDir, "Where progress is kept (default: the XDG data dir)")->type_name("DIR");
  cli.add_option("--content", out.contentDir, "The content pack to play (roster.tsv, players/<id>.webp, .jpg or .png)")->type_name("DIR");
  cli.add_option("--scenes", out.sceneDir, "Play these scene files (<index>-<name>.json) instead of the game's own")
      ->type_name("DIR");
  cli.add_option("--check-content", out.checkContent, "Check a content pack and print what is wrong")->type_name("DIR");
  cli.add_option("--format", out.format, "How --check-content and --make-pack report: lines of text, or one JSON document listing all")
      ->check(CLI::IsMember({"text", "json"}).description(""))
      ->type_name("text|json");
  cli.add_option("--make-pack", out.makePack,
                 "Make a content pack in OUT from a roster (CSV or TSV) and a folder of photos in any format libvips reads")
      ->expected(3)
      ->option_text("ROSTER PHOTOS OUT");
  cli.add_option("--crop", out.crop, "How --make-pack crops a photo: around its face (else as top), its top, its centre, or libvips' choice")
      ->check(CLI::IsMember({"face", "top", "centre", "center", "attention"}).description(""))
      ->type_name("face|top|centre|attention");
  cli.add_flag("--export-events", out.exportEvents, "Print the stored analytics events as JSON lines");
  cli.add_option("--seed", seed, "Seed every random source, so a run repeats exactly (0 to 2^64 - 1)")->type_name("N");
  cli.add_option("--lang", out.lang, "The language of the texts instead of the system's")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            const auto code = platform_sdl::languageFromChoice(value);
            if (!code) return "'" + value + "' is not a language the game speaks; it speaks " + platform_sdl::listedLanguageCodes();
            value = *code;
            return {};
          },
          ""))
      ->type_name(platform_sdl::listedLanguageCodes("|"));
  cli.add_option("--report", out.report, "Make an HTML report (on standard output) of exported event files")
      ->type_name("FILE...")
      ->expected(1, -1);
  cli.add_flag("--offline", out.offline, "Game services fail to sign in, as with no network");
  cli.add_option("--services", out.services,
                 "Play with the services server at URL: the world's leaderboard; results and events sent there")
      ->type_name("URL");
  cli.add_flag("--verbose", out.verbose, "The window logs every line, development traces too");
  cli.add_flag("--quiet", out.quiet, "The window logs errors only (not with --verbose)");
  cli.footer("Exit codes: 0 done, 1 the game or a driver script failed, 2 the content or scene files cannot be\n"
             "played, " + std::to_string(kUsageError) + " the command line is wrong, " + std::to_string(kAlreadyRunning) +
             " the game is already running on the data directory.");
  // "--data-dir=" gives an empty value, but the command-line library takes the next argument
  // for it instead: "--data-dir= --offline" played in a folder named --offline.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 4 || !arg.starts_with("--") || arg.back() != '=' || arg.find('=') != arg.size() - 1) continue;
    const std::string name = arg.substr(0, arg.size() - 1);
    for (const char* folder : {"--data-dir", "--content", "--scenes", "--check-content"})
      if (name == folder) return usageError(name + " needs a folder, not an empty name");
    return usageError(name + " needs a value after '=', not an empty one");
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  // Checked here rather than by CLI11's excludes(), whose note crowds the help's option column.
  if (out.verbose && out.quiet) return usageError("--verbose and --quiet ask for opposite things: give one");
  // An empty folder name would quietly mean the default one.
  for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"--data-dir", out.dataDir},
                                    {"--content", out.contentDir},
                                    {"--scenes", out.sceneDir},
                                    {"--check-content", out.checkContent}})
    if (cli.count(name) && value.empty()) return usageError(std::string(name) + " needs a folder, not an empty name");
  for (const std::string& value : out.makePack)
    if (value.empty())  // an empty OUT would write the pack into the current folder
      return usageError("--make-pack needs a roster, a folder of photos and a folder to write, not an empty name");
  if (cli.count("--services") && !validServicesUrl(out.services))
    return usageError("--services " + out.services + ": a server is http://HOST[:PORT] or https://HOST[:PORT]");
  if (cli.count("--seed")) {
    // Digits only, within 64 bits: "-1" or a larger number is no seed, not another one.
    std::uint64_t value = 0;
    const char* end = seed.data() + seed.size();
    const auto [at, ec] = std::from_chars(seed.data(), end, value);
    if (seed.empty() || seed[0] == '-' || seed[0] == '+' || ec != std::errc() || at != end)
      return usageError("--seed " + seed + ": a seed is a whole number from 0 to 18446744073709551615");
    out.seed = value;
  }
  // One thing to do at a time: the others were left undone without a word (a script never run,
  // with exit code 0, beside --check-content).
  std::vector<std::string> modes;
  for (const char* mode : {"--headless", "--check-content", "--make-pack", "--export-events", "--report"})
    if (cli.count(mode)) modes.emplace_back(mode);
  if (modes.size() > 1) return usageError(modes[0] + " and " + modes[1] + " are two things to do: give one");
  if (out.headless && out.script.empty())
    return usageError("--headless needs --script FILE (or --script - to read standard input)");
  if (!out.headless && !out.script.empty()) return usageError("--script works only with --headless");
  // A format asked for where nothing reports in one would be ignored, the game started instead.
  if (cli.count("--format") && !cli.count("--check-content") && !cli.count("--make-pack"))
    return usageError("--format works only with --check-content or --make-pack");
  if (cli.count("--crop") && !cli.count("--make-pack")) return usageError("--crop works only with --make-pack");
  // Answered once the whole line is known to be right: "--data-dir '' --version" is as wrong a
  // line as "--data-dir= --version".
  if (help) {
    std::cout << cli.help();
    return 0;
  }
  if (version) {
    std::cout << "pitchquiz " << build_settings::appVersion << "\n";
    return 0;
  }
  return std::nullopt;
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/pitchquiz";
  // A home that is not a full path (HOME unset, as under some service managers and sudo setups,
  // or relative) would put the progress wherever the game happened to be started, and a launch
  // from another folder would find none of it: the account's own home is asked instead.
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h == '/') home = h;
  if (home.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (!home.empty()) return home + "/.local/share/pitchquiz";
  return "./pitchquiz-data";
}

}  // namespace app
