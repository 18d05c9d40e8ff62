#include "app/run.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <iostream>
#include <optional>

#include "app/content_check.h"
#include "app/game.h"
#include "app/headless_driver.h"
#include "app/options.h"
#include "app/trace_printer.h"
#include "app/platform_parts.h"
#include "platform/local/local_ad_network.h"
#include "build_settings.h"
#include "core/trace.h"
#include "platform/local/local_analytics.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/window.h"

namespace app {
namespace {

int runHeadless(const Options& options) {
  std::ifstream file;
  std::istream* script = &std::cin;
  if (options.script != "-") {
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
  return code;
}

// How long the window may sleep on input: until the engine's next due work or the end of the
// notice on screen (-1: until input comes), never while an overlay animates.
int idleWaitMs(Game& game) {
  if (game.overlayAnimating()) return 0;
  std::optional<core::Micros> wake = game.engine().nextWake();
  if (const auto notice = game.noticeEndsAt()) wake = wake ? std::min(*wake, *notice) : *notice;
  if (!wake) return -1;
  const core::Micros left = *wake - game.clock().now();
  return left <= 0 ? 0 : static_cast<int>(std::min<core::Micros>((left + 999) / 1000, 60'000));
}

// The window game: one turn takes the input, runs a frame and shows it. The desktop turns it in a
// loop of its own; the browser calls it once per display frame (app/platform_parts.h).
class WindowRun {
 public:
  explicit WindowRun(const Options& options) : game_(options, /*headless=*/false) {
    // The game starts before its window, so that the window's slow start can hide the decoding
    // of the first frame's pictures.
    game_.start();
    platform_sdl::prefetchImages(game_.drawList());
    window_ = std::make_unique<platform_sdl::Window>();
    core::mainQueue().setWaker(&platform_sdl::Window::wake);  // work from other threads ends a sleep
  }

  // False once the window is closed. mayWait: an idle screen may sleep until its next due work.
  bool turn(bool mayWait) {
    for (const core::InputEvent& e : window_->pollEvents(mayWait ? idleWaitMs(game_) : 0)) {
      using T = core::InputEvent::Type;
      if (e.type == T::quit) {
        core::setTraceSink({});
        return false;
      }
      if (e.type == T::pointerUp && game_.overlayPress(e.x, e.y)) {
        game_.engine().handleInput({T::pointerUp, -1, -1});  // the scene's pressed button lets go
        continue;
      }
      // A full-screen ad takes the input; keys must not reach the buttons beneath it.
      if ((game_.overlayAnimating() || game_.adNetwork().fullScreenOnScreen()) && e.type != T::pointerUp) continue;
      game_.engine().handleInput(e);
    }
    // The sound device opens in the turn after the first frame: starting it takes long, and a
    // page shows a frame only once its turn has ended.
    if (presented_ && !audioOpened_) {
      game_.openAudio();
      audioOpened_ = true;
    }
    game_.frame();
    window_->present(game_.drawList());
    presented_ = true;
    return true;
  }

  Game& game() { return game_; }

 private:
  Game game_;
  std::unique_ptr<platform_sdl::Window> window_;
  bool presented_ = false;
  bool audioOpened_ = false;
};

int runWindow(const Options& options) {
  if (!platform_sdl::Window::displayAvailable()) {
    std::cerr << "pitchquiz: no display to open a window on (" << platform_sdl::Window::displayProblem()
              << "); to play without one, run with --headless --script FILE\n";
    return 1;
  }
  core::setTraceSink([](std::string_view kind, std::string_view text) {
    if (kind == "log") std::cerr << text << "\n";
  });
  auto run = std::make_shared<WindowRun>(options);
  loopWindow(run->game(), [run](bool mayWait) { return run->turn(mayWait); });
  return 0;
}

}  // namespace

int run(int argc, char** argv) {
  Options options;
  if (auto code = parseOptions(argc, argv, options)) return *code;
  try {
    if (!options.checkContent.empty()) return checkContent(options.checkContent, options.sceneDir);
    if (options.exportEvents) {
      const std::string dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
      return platform_local::exportEvents(dir + "/analytics.db", std::cout) ? 0 : 1;
    }
    const std::string pack = options.contentDir.empty() ? build_settings::contentDir : options.contentDir;
    if (checksRosterAtStart())
      if (int code = checkRosterAtStart(pack, options.sceneDir)) return code;
    return options.headless ? runHeadless(options) : runWindow(options);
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
