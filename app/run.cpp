#include "app/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "app/already_running.h"
#include "app/data_dir_lock.h"
#include "app/data_paths.h"
#include "app/event_report.h"
#include "app/content_check.h"
#include "app/pack_builder.h"
#include "app/game.h"
#include "app/headless_driver.h"
#include "app/platform_parts.h"
#include "app/register_components.h"
#include "app/options.h"
#include "app/trace_printer.h"
#include "platform/local/local_ad_network.h"
#include "build_settings.h"
#include "core/trace.h"
#include "core/platform.h"
#include "core/types.h"
#include "runtime/engine.h"
#include "runtime/scene_loader.h"
#include "platform/local/local_analytics.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/locale.h"
#include "platform/sdl/window.h"

namespace app {
namespace {

[[maybe_unused]] int runHeadless(const Options& options) {  // a page has none
  std::ifstream file;
  std::istream* script = &std::cin;
  if (options.script != "-") {
    // A folder opens as a stream that only fails at its first read: it is said before anything starts.
    std::error_code ec;
    if (std::filesystem::is_directory(options.script, ec)) {
      std::cerr << "pitchquiz: the script " << options.script << " is a folder\n";
      return 1;
    }
    file.open(options.script);
    if (!file) {
      std::cerr << "pitchquiz: cannot open the script " << options.script << "\n";
      return 1;
    }
    script = &file;
  }
  // The trace starts before the game is built, so what opening the store says is not lost.
  TracePrinter printer(stdout);
  core::setTraceSink([&](std::string_view kind, std::string_view text) { printer.print(kind, text); });
  struct SinkGuard {
    ~SinkGuard() { core::setTraceSink({}); }
  } guard;
  Game game(options, /*headless=*/true);
  printer.setClock(&game.clock());
  game.start();
  const int code = runScript(game, *script);
  printer.flush();
  // The trace is what a headless run is for: one the output refused (a full disk) fails the run.
  if (std::ferror(stdout)) {
    std::cerr << "pitchquiz: the trace could not be written to standard output\n";
    return 1;
  }
  return code;
}

// How long the window may sleep on input: until the engine's next due work or the end of the
// notice on screen (-1: until input comes), never while an overlay animates.
int idleWaitMs(Game& game) {
  if (game.overlayAnimating()) return 0;
  std::optional<core::Micros> wake = game.nextWake();
  if (const auto notice = game.noticeEndsAt()) wake = wake ? std::min(*wake, *notice) : *notice;
  if (!wake) return -1;
  const core::Micros left = *wake - game.clock().now();
  return left <= 0 ? 0 : static_cast<int>(std::min<core::Micros>((left + 999) / 1000, 60'000));
}

// The splash as its file draws it, made before the game is: its pictures and texts, no component
// of it run. The window shows it as its first frame while the game itself is made (the lock, its
// stores, its services, the splash's components, the scene files checked): most of a page's
// start, and on the desktop as long as the rest of the first frame.
struct FirstLook {
  std::unique_ptr<core::Resources> resources;  // the pictures' files, until the game has its own
  core::DrawList list;
};

FirstLook firstLookOfSplash(const Options& options) {
  FirstLook look;
  registerComponents();  // the file names its components, which must be known to build it
  look.resources = makeResources(options.contentDir.empty() ? gameData().content : options.contentDir,
                                 gameData().content);
  const auto files = findSceneFiles(options.sceneDir.empty() ? gameData().scenes : options.sceneDir);
  const auto splash = files.find(scenes::splash);
  if (splash == files.end()) return look;  // the game says what is missing as it is made
  core::platform().resources = look.resources.get();
  try {
    look.list = runtime::Engine::firstLook(splash->second);
  } catch (const runtime::SceneError&) {
    look.list.clear();  // the game says what is wrong with the file as it loads it
  }
  core::platform().resources = nullptr;
  return look;
}

// A file of the data directory the window keeps (window.txt: its place; renderer.txt: whether
// OpenGL here draws on the CPU).
std::string windowFile(const Options& options, const char* name) {
  return (std::filesystem::path(options.dataDir.empty() ? defaultDataDir() : options.dataDir) / name).string();
}

// The window game: one turn takes the input, runs a frame and shows it. The desktop turns it in a
// loop of its own; the browser calls it once per display frame (app/platform_parts.h).
class WindowRun {
 public:
  // The window first, showing the splash's first look in the first turn; the game is made in the
  // next one (see FirstLook). The look's pictures are being decoded since the display's start.
  WindowRun(const Options& options, FirstLook look) : options_(options), look_(std::move(look)) { openWindow(); }

  // False once the window is closed. mayWait: an idle screen may sleep until its next due work.
  bool turn(bool mayWait) {
    if (!game_) {
      // Before the game exists there is nothing a press could reach: only a close is heard.
      for (const core::InputEvent& e : window_->pollEvents(0))
        if (e.type == core::InputEvent::Type::quit) return false;
      if (!lookShown_) {
        core::platform().resources = look_.resources.get();  // where the look's pictures are
        window_->present(look_.list);
        core::platform().resources = nullptr;
        lookShown_ = true;
        return true;
      }
      game_ = std::make_unique<Game>(options_, /*headless=*/false);
      look_ = {};
      game_->start();
      core::mainQueue().setWaker(&platform_sdl::Window::wake);
    }
    Game& game = *game_;
    for (const core::InputEvent& e : window_->pollEvents(mayWait ? idleWaitMs(game) : 0)) {
      if (e.type == core::InputEvent::Type::quit) return false;  // the log goes on while the window ends
      game.handleInput(e);
    }
    // The sound device opens in the turn after the game's first frame: starting it takes long,
    // and a window shows a frame only once its turn has ended. (A page opens it at the player's
    // first gesture instead.)
    if (presented_ && !audioOpened_ && opensSoundAfterFirstFrame()) {
      game.openAudio();
      audioOpened_ = true;
    }
    game.frame();
    window_->present(game.drawList());
    presented_ = true;
    if (gameTurns_ < kPrepareFromTurn) ++gameTurns_;
    else prepareMenu(game);
    return true;
  }

  // Null until the game is made.
  Game* game() { return game_.get(); }

 private:
  void openWindow() {
    window_ = std::make_unique<platform_sdl::Window>(windowFile(options_, "window.txt"),
                                                     windowFile(options_, "renderer.txt"));
    if (game_) core::mainQueue().setWaker(&platform_sdl::Window::wake);  // work from other threads ends a sleep
    window_->setIcon(gameData().content + "/icons/64.png");
  }

  // While the splash stands (its two seconds ask little of a turn), the menu's pictures are made
  // textures one a turn, at the places its file gives them: the switch to the menu then finds them
  // made, where it decoded every one of them in one turn (a page's longest task after its start).
  // The game's first turns come first: its first frame, the sound device, the scenes' check.
  static constexpr int kPrepareFromTurn = 3;
  void prepareMenu(Game& game) {
    if (menuPrepared_ || game.engine().currentScene() != scenes::splash) {
      menuPrepared_ = true;  // the menu is up (or the splash gone): its own frames make the rest
      menuLook_ = {};
      return;
    }
    if (!menuLookMade_) {
      menuLookMade_ = true;
      try {
        const auto files = findSceneFiles(options_.sceneDir.empty() ? gameData().scenes : options_.sceneDir);
        if (const auto menu = files.find(scenes::menu); menu != files.end())
          menuLook_ = runtime::Engine::firstLook(menu->second);
      } catch (const std::exception&) {
        menuLook_.clear();  // the menu says what is wrong with its file when it loads
      }
      return;  // one thing a turn: the look was this turn's
    }
    while (nextPrepared_ < menuLook_.size() && menuLook_[nextPrepared_].kind != core::DrawItem::Kind::image)
      ++nextPrepared_;
    if (nextPrepared_ < menuLook_.size()) window_->prepare(menuLook_[nextPrepared_++]);
  }

  Options options_;
  FirstLook look_;
  core::DrawList menuLook_;
  bool menuLookMade_ = false, menuPrepared_ = false;
  std::size_t nextPrepared_ = 0;
  int gameTurns_ = 0;
  std::unique_ptr<Game> game_;
  std::unique_ptr<platform_sdl::Window> window_;
  bool lookShown_ = false;
  bool presented_ = false;  // a frame of the game's
  bool audioOpened_ = false;
};

// The splash's first look, its pictures decoded on a thread from now until its frame takes them:
// decoded for the window's kept size (window.txt) when it has one, whole otherwise.
FirstLook startSplash(const Options& options) {
  FirstLook look;
  try {
    look = firstLookOfSplash(options);
  } catch (const std::exception&) {
    return look;  // nothing to show ahead of the game, which says what is wrong as it is made
  }
  int w = 0, h = 0;
  if (const auto kept = platform_sdl::readWindowPlace(windowFile(options, "window.txt"), nullptr);
      kept && !kept->fullscreen && !kept->maximized)
    w = kept->w, h = kept->h;
  platform_sdl::prefetchImages(look.list, dynamic_cast<const platform_sdl::MediaFiles*>(look.resources.get()), w, h);
  return look;
}

// Another copy playing the data directory, found before any window of this one opens (the game
// takes the lock for good as it is made).
std::optional<AlreadyRunning> anotherCopyPlays(const Options& options) {
  const std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;  // no folder, no other copy
  const DataDirLock lock = DataDirLock::take(dir);
  if (lock.outcome() != DataDirLock::Outcome::taken) return std::nullopt;
  return AlreadyRunning(dir, lock.holder());
}

int runWindow(const Options& options, const std::string& pack) {
  // Starting the display (the connection, the session bus, the input methods) is half the first
  // frame's time. The splash's pictures are decoded and the roster is checked meanwhile, each on
  // a thread of its own; a pack that cannot be played still ends the game before any window
  // opens, and is said before a missing display is.
  FirstLook look = startSplash(options);
  std::future<int> roster = std::async(checksRosterAtStart() ? std::launch::async : std::launch::deferred, [&] {
    return checksRosterAtStart() ? checkRosterAtStart(pack, options.sceneDir) : 0;
  });
  const bool display = platform_sdl::Window::displayAvailable();
  if (const int code = roster.get()) return code;
  if (!display) {
    std::cerr << "pitchquiz: no display to open a window on (" << platform_sdl::Window::displayProblem()
              << "); to play without one, run with --headless --script FILE\n";
    return 1;
  }
  // A hang-up (the terminal the game was started from closed) ends the game as the desktop's
  // close does, through the SIGTERM the video library turns into a quit: it killed the game
  // before, the window's place not kept. One ignored from the start (nohup) stays ignored.
  if (std::signal(SIGHUP, SIG_IGN) != SIG_IGN) std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
  if (const auto busy = anotherCopyPlays(options)) return showAlreadyRunning(*busy, options.lang);
  const core::LogLevel shown =
      options.verbose ? core::LogLevel::info : options.quiet ? core::LogLevel::error : core::LogLevel::warning;
  core::setTraceSink([shown](std::string_view kind, std::string_view text) {
    if (kind == "log" && core::currentLogLevel() <= shown) std::cerr << "pitchquiz: " << text << "\n";
  });
  // Let go of last, after the window and the game: what their ends say (the window's place not
  // kept) is still heard.
  struct SinkKept {
    ~SinkKept() { core::setTraceSink({}); }
  } sinkKept;
  auto run = std::make_shared<WindowRun>(options, std::move(look));
  try {
    loopWindow([run] { return run->game(); }, [run](bool mayWait) { return run->turn(mayWait); });
  } catch (const AlreadyRunning& e) {
    // Another copy took the folder between the look above and the game's own lock: the look's
    // window goes, and this copy's says so.
    run.reset();
    core::setTraceSink({});
    return showAlreadyRunning(e, options.lang);
  }
  return 0;
}

}  // namespace

bool prepareProcess() {
  // A file-size limit (ulimit -f) would kill the game at the first write beyond it; ignored,
  // that write fails (EFBIG) and is reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // A standard stream the caller closed would be the next file opened (the lock file, a store):
  // the script would be read from it, the trace written into it. /dev/null takes its place.
  bool closedOutput = false;
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      closedOutput |= fd == STDOUT_FILENO;
    }
  return closedOutput;
}

int run(int argc, char** argv) {
  [[maybe_unused]] const bool closedOutput = prepareProcess();  // a page has no standard output to lose
  Options options;
#if defined(__EMSCRIPTEN__)
  // A page has no command line: its arguments are what the page gives (pre.js: where the browser's
  // storage is; a publisher's page may add --lang and --services). The tools (the check, the pack
  // builder, the reports, the headless driver) are the desktop's, and a page that never reaches
  // them downloads none of them (the command line library included).
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i], value = argv[i + 1];
    if (arg == "--data-dir") options.dataDir = value;
    else if (arg == "--lang" && platform_sdl::languageFromChoice(value)) options.lang = *platform_sdl::languageFromChoice(value);
    else if (arg == "--services" && validServicesUrl(value)) options.services = value;
    else std::cerr << "pitchquiz: the page's argument " << arg << " " << value << " is not one the game takes; left out\n";
  }
  try {
    return runWindow(options, gameData().content);
#else
  if (auto code = parseOptions(argc, argv, options)) return *code;
  try {
    // What these print is the whole of what they are for: written into the /dev/null that stands
    // in for a closed output, it would be lost with exit code 0.
    if (closedOutput && (options.exportEvents || !options.report.empty())) {
      std::cerr << "pitchquiz: standard output is closed: " << (options.exportEvents ? "the events" : "the report")
                << " would be written nowhere\n";
      return 1;
    }
    if (!options.checkContent.empty())
      return checkContent(options.checkContent, options.sceneDir, options.format == "json");
    if (!options.makePack.empty()) return runPackBuilder(options, argc, argv);
    if (options.exportEvents) {
      const std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
      return platform_local::exportEvents(dir + "/analytics.db", std::cout) ? 0 : 1;
    }
    if (!options.report.empty()) return runEventReport(options.report, options.contentDir);
    // A program away from its data names the places it looked in, not a file of the first one.
    if ((options.contentDir.empty() || options.sceneDir.empty()) && !gameData().notFound.empty()) {
      std::cerr << "pitchquiz: " << gameData().notFound << "\n";
      return 2;
    }
    const std::string pack = options.contentDir.empty() ? gameData().content : options.contentDir;
    if (!options.headless) return runWindow(options, pack);  // which checks the roster beside the display's start
    if (checksRosterAtStart())
      if (int code = checkRosterAtStart(pack, options.sceneDir)) return code;
    return runHeadless(options);
#endif
  } catch (const StartupError& e) {
    std::cerr << e.what() << "\n";
    return e.exitCode;
  } catch (const std::exception& e) {
    // Whatever else escapes is reported, never left to end the process without a word.
    std::cerr << "pitchquiz: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
