/*
 * Runs a script line by line: runScript reads a line, reduces it to its command text and hands it
 * to one Driver, which picks a method by the command's name and acts on the Game or traces
 * something about it. The Driver lives for the whole script, so the frame count, the key mapper
 * and any withheld portraits carry over from one command to the next. A command that cannot run
 * throws ScriptError, which runScript turns into a message with the line's number and exit code 1,
 * ending the script there.
 */
#include "app/headless_driver.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/headless_portraits.h"
#include "app/script_line.h"

#include "core/platform.h"
#include "core/reflect.h"
#include "core/trace.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#ifdef PITCHQUIZ_HAS_ONLINE
#include "platform/online/online_services.h"
#endif
#include "platform/sdl/input.h"
#include "platform/sdl/locale.h"
#include "platform/sdl/renderer.h"
#include "quiz/game_engine.h"

namespace app {
namespace {

// `key NAME`: the key as the window's keyboard would send it, so the same translation
// (platform_sdl::InputMapper) and the same routing (Game::handleInput) take it. NAME is a key
// of the table, a letter or a digit, with "shift+" in front for a held Shift.
SDL_Event keyDown(const std::string& arg) {
  // Matching is done on a lower-case copy, so "Shift+Tab" and "shift+tab" are the same key; arg
  // keeps the script's spelling for the error message.
  std::string name = arg;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  // The prefix is six characters long: "shift+tab" sets the modifier and leaves "tab" for the
  // lookups below.
  if (name.rfind("shift+", 0) == 0) {
    e.key.keysym.mod = KMOD_LSHIFT;
    name = name.substr(6);
  }
  static const std::pair<const char*, SDL_Keycode> kNames[] = {
      {"enter", SDLK_RETURN}, {"return", SDLK_RETURN}, {"space", SDLK_SPACE}, {"esc", SDLK_ESCAPE},
      {"escape", SDLK_ESCAPE}, {"tab", SDLK_TAB}, {"up", SDLK_UP}, {"down", SDLK_DOWN},
      {"left", SDLK_LEFT}, {"right", SDLK_RIGHT}, {"back", SDLK_AC_BACK}};
  // A name found neither here nor by the single-character test leaves sym at the zero of E{},
  // which is SDLK_UNKNOWN, and that is what the check before the return relies on.
  for (const auto& [n, code] : kNames)
    if (name == n) e.key.keysym.sym = code;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    e.key.keysym.sym = static_cast<SDL_Keycode>(name[0]);  // SDL's codes of letters and digits are their ASCII
  if (e.key.keysym.sym == SDLK_UNKNOWN)
    throw ScriptError("key needs enter, space, esc, tab, up, down, left, right, back, a letter or a digit (shift+ "
                      "allowed), got '" + arg + "'");
  return e;
}

class Driver {
 public:
  // The game must have a manual clock, since the pointer is dereferenced without a test; the game
  // must also outlive the driver, which keeps references to both.
  explicit Driver(Game& g) : game_(g), clock_(*g.manualClock()) {}
  // Puts the game's own resources back before held_ is destroyed; otherwise the platform would
  // keep a pointer to a HeldPortraits that is gone.
  ~Driver() {
    if (held_) core::platform().resources = held_->inner;
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  void run(const std::string& line) {
    const ScriptCommand command = splitCommand(line);
    const std::string& cmd = command.name;
    const std::string& rest = command.arg;

    if (cmd == "advance") return advance(rest);
    if (cmd == "store") return storeValue(rest);
    if (cmd == "dump") return core::trace("dump", game_.engine().dumpJson());
    if (cmd == "field") return field(rest);
    if (cmd == "tap") return tap(rest);
    if (cmd == "answer") return answer(rest);
    if (cmd == "shot") return shot(rest);
    if (cmd == "ads") return adsFill(rest);
    if (cmd == "ad") return adEvent(rest);
    if (cmd == "signin") return signin(rest);
    if (cmd == "lang") return lang(rest);
    if (cmd == "key") return key(rest);
    if (cmd == "portraits") return portraits(rest);
    if (cmd == "online") return online(rest);
    throw ScriptError("unknown command '" + cmd + "'");
  }

 private:
  void advance(const std::string& arg) {
    const long long frames = advanceFrames(arg);
    // The clock is set before the frame runs, so the game sees that frame's time. Counting goes on
    // from earlier commands: with frame_ at 10, three more frames run as 11, 12 and 13.
    for (long long i = 0; i < frames; ++i) {
      ++frame_;
      clock_.set(core::frameTime(frame_));
      game_.frame();
    }
  }

  void storeValue(const std::string& key) {
    if (key.empty()) throw ScriptError("store needs a key");
    const auto v = game_.storedValue(key);
    using Kind = Game::StoredValue::Kind;
    // An absent or unreadable value is a result to trace, not an error, so the script goes on;
    // only an empty key stops it.
    core::trace("value", v.kind == Kind::value    ? key + "=" + v.text
                         : v.kind == Kind::absent ? key + " absent"
                                                  : key + " unreadable (" + v.text + ")");
  }

  void field(const std::string& arg) {
    const auto [cls, name] = parseFieldPath(arg);
    // An unknown class or field is a mistake in the script and throws, while a known class with no
    // live component is traced as absent.
    const core::ClassInfo* info = core::components().find(cls);
    if (!info) throw ScriptError("no component class '" + cls + "'");
    const core::FieldInfo* f = info->field(name);
    if (!f) throw ScriptError("class '" + cls + "' has no field '" + name + "'");
    core::Component* c = game_.engine().liveComponent(cls);
    core::trace("value", c ? arg + "=" + f->get(*c) : arg + " absent");
  }

  void tap(const std::string& arg) {
    if (arg.empty()) throw ScriptError("tap needs an object name or @operation");
    // Checked before the target is looked up, because press is called directly on the object and
    // would otherwise reach a button under the advertisement.
    if (game_.adNetwork().rewardedOnScreen())
      throw ScriptError("tap " + arg + ": a rewarded advertisement covers the screen (use ad earn / ad close)");
    const TapTarget tap = parseTapTarget(arg);
    runtime::GameObject* target = nullptr;
    if (tap.byOperation) {
      target = game_.engine().findBoundButton(tap.name, tap.value);
      if (!target) throw ScriptError("tap " + arg + ": no shown button is bound to that operation");
    } else {
      target = game_.engine().findShownButton(tap.name);
      if (!target) throw ScriptError("tap " + arg + ": no shown button with that name");
    }
    game_.engine().press(*target);
  }

  // Taps, as `tap` does, the first shown answer button whose label is (right) or is not (wrong)
  // the name of the player on screen.
  void answer(const std::string& arg) {
    if (arg != "right" && arg != "wrong") throw ScriptError("answer needs 'right' or 'wrong', got '" + arg + "'");
    if (game_.adNetwork().rewardedOnScreen())
      throw ScriptError("answer " + arg + ": a rewarded advertisement covers the screen (use ad earn / ad close)");
    auto* quiz = dynamic_cast<gameEngine*>(game_.engine().liveComponent("gameEngine"));
    if (!quiz) throw ScriptError("answer " + arg + ": no game screen");
    const bool right = arg == "right";
    // Buttons and labels are paired by index, so the walk stops at the end of the shorter list.
    for (std::size_t i = 0; i < quiz->buttons.size() && i < quiz->buttonsTexts.size(); ++i) {
      core::Button* b = quiz->buttons[i];
      core::Text* label = quiz->buttonsTexts[i];
      if (!b || !label || !b->owner().isShown()) continue;
      // Skips a label whose match differs from what was asked. For "wrong", right is false: the
      // label equal to rightName() gives true != false and is passed over, and the first other
      // label is pressed.
      if ((label->text() == quiz->rightName()) != right) continue;
      if (auto* object = dynamic_cast<runtime::GameObject*>(&b->owner())) {
        game_.engine().press(*object);
        return;
      }
    }
    throw ScriptError("answer " + arg + ": no shown answer button with " + (right ? "the right" : "a wrong") + " name");
  }

  void shot(const std::string& file) {
    // The suffix must be four characters long and something must stand before it: "a.png" passes,
    // while ".png" alone and "a.PNG" are refused.
    const auto endsWith = [&](const char* suffix) { return file.size() > 4 && file.compare(file.size() - 4, 4, suffix) == 0; };
    if (!endsWith(".png") && !endsWith(".jpg")) throw ScriptError("shot needs a FILE.png or FILE.jpg");
    std::string error;
    if (!platform_sdl::renderToFile(game_.drawList(), file, 540, 960, &error))
      throw ScriptError("shot " + file + ": " + error);
  }

  void adsFill(const std::string& arg) {
    if (arg == "fill on") return game_.adNetwork().setFill(true);
    if (arg == "fill off") return game_.adNetwork().setFill(false);
    throw ScriptError("ads needs 'fill on' or 'fill off', got '" + arg + "'");
  }

  void adEvent(const std::string& arg) {
    if (arg != "earn" && arg != "close") throw ScriptError("ad needs 'earn' or 'close', got '" + arg + "'");
    if (!game_.adNetwork().rewardedOnScreen()) throw ScriptError("ad " + arg + ": no rewarded advertisement on screen");
    if (arg == "earn") game_.adNetwork().scriptEarn();
    else game_.adNetwork().scriptClose();
    game_.engine().flush();
  }

  void signin(const std::string& arg) {
    using platform_local::LocalGameServices;
    if (arg == "ok") return game_.gameServices().setSigninMode(LocalGameServices::SigninMode::ok);
    if (arg == "fail") return game_.gameServices().setSigninMode(LocalGameServices::SigninMode::fail);
    if (arg == "hold") return game_.gameServices().setSigninMode(LocalGameServices::SigninMode::hold);
    // Unlike the three modes above, this sets no mode; it only calls for the release.
    if (arg == "release") return game_.gameServices().releaseSignins();
    throw ScriptError("signin needs ok, fail, hold or release, got '" + arg + "'");
  }

  // The system language from this line on; what a screen already shows stays as it is.
  void lang(const std::string& arg) {
    if (!game_.overrideLanguage(arg))
      throw ScriptError("lang needs a language the game speaks (" + platform_sdl::listedLanguageCodes() + "), got '" + arg + "'");
  }

  void key(const std::string& arg) {
    // A valid key that the mapper translates to nothing is dropped silently, without an error.
    if (auto e = input_.translate(keyDown(arg))) game_.handleInput(*e);
  }

  // The game's resources are put behind HeldPortraits at the first use, for the rest of the run.
  void portraits(const std::string& arg) {
    if (arg != "withhold" && arg != "release") throw ScriptError("portraits needs 'withhold' or 'release', got '" + arg + "'");
    // Wrapping happens once. A second wrap would store the first wrapper as inner, and the
    // destructor would then put that back instead of the game's resources.
    if (!held_) {
      core::Resources* inner = core::platform().resources;
      if (!inner) throw ScriptError("portraits " + arg + ": the game has no resources");
      held_.emplace(Held{inner, std::make_unique<HeldPortraits>(*inner)});
      core::platform().resources = held_->portraits.get();
    }
    if (arg == "withhold") held_->portraits->withhold();
    else held_->portraits->release();
  }

  // The game in real time, a frame each 1/60 s of the wall's clock (the server spaces scores in
  // real time, and an exchange's answer comes in real time):
  // `online settle [SECONDS]` until its services client has nothing out and nothing waiting, at
  // most SECONDS (60); `online wait SECONDS` for that long, whatever the client does.
  void online(const std::string& arg) {
    std::istringstream in(arg);
    std::string what;
    double seconds = 60;
    in >> what;
    const bool settle = what == "settle";
    // Refuses an unknown word, "wait" without a number, text that is no number, anything after the
    // number, and seconds outside 0 (excluded) to 3600. So "settle" keeps the 60 set above, "wait
    // 2.5" gives 2.5, and "settle 5 x" is refused.
    if ((!settle && what != "wait") || (!settle && (in >> std::ws).eof()) || (!(in >> std::ws).eof() && !(in >> seconds)) ||
        !(in >> std::ws).eof() || seconds <= 0 || seconds > 3600)
      throw ScriptError("online needs 'settle [SECONDS]' or 'wait SECONDS' (at most 3600), got '" + arg + "'");
#ifndef PITCHQUIZ_HAS_ONLINE
    throw ScriptError("online " + what + ": this build has no online services");
#else
    platform_online::OnlineServices* client = game_.onlineServices();
    if (!client) throw ScriptError("online " + what + ": this game has no services server (--services URL)");
    using WallClock = std::chrono::steady_clock;
    const auto start = WallClock::now();
    const auto end = start + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(seconds));
    const long long firstFrame = frame_;
    // With wait the condition stays true and only the deadline ends the loop. With settle a
    // settled or stopped client ends it, and reaching the deadline first is an error.
    while (!settle || (!client->settled() && !client->stopped())) {
      if (WallClock::now() >= end) {
        if (!settle) return;
        std::ostringstream s;
        s << "online settle: still sending after " << seconds << " s";
        throw ScriptError(s.str());
      }
      ++frame_;
      clock_.set(core::frameTime(frame_));
      game_.frame();
      // Each wake-up is reckoned from start, not from the previous frame, so a slow frame does not
      // push back the later ones. Multiplying before dividing keeps the rounding from adding up:
      // after 90 frames the target is 1,500,000 microseconds, exactly 1.5 s.
      std::this_thread::sleep_until(start + std::chrono::microseconds((frame_ - firstFrame) * 1'000'000 / 60));
    }
    core::trace("online", client->stopped() ? "settle: the client has stopped" : "settled");
#endif
  }

  Game& game_;
  struct Held {
    // Not owned: the resources that were in place before the wrapper, kept for the destructor.
    core::Resources* inner;
    std::unique_ptr<HeldPortraits> portraits;
  };
  std::optional<Held> held_;
  platform_sdl::InputMapper input_;
  core::ManualClock& clock_;
  // Shared by advance and online, so game time never goes back when a script mixes them.
  long long frame_ = 0;
};

}  // namespace

int runScript(Game& game, std::istream& script) {
  Driver driver(game);
  std::string line;
  int number = 0;
  for (;;) {
    // Before the driver may wait for more of its script (a pipe), the trace so far goes out.
    if (script.rdbuf()->in_avail() <= 0) std::fflush(stdout);
    const ScriptRead read = readScriptLine(script, line);
    if (read == ScriptRead::end) break;
    // Counts blank and skipped lines too, so the number in a message is the line's place in the
    // script.
    ++number;
    if (read != ScriptRead::line) {
      // The trace is flushed before the message is written, so that the two come out in order when
      // both streams go to the same place.
      std::fflush(stdout);
      if (read == ScriptRead::tooLong)
        std::cerr << "pitchquiz: script line " << number << ": longer than " << kScriptMaxLineBytes
                  << " bytes; a line holds one command\n";
      else
        std::cerr << "pitchquiz: the script cannot be read past line " << number - 1 << "\n";
      return 1;
    }
    const std::optional<std::string> text = scriptLineText(line);
    // Nothing to run on this line; it is passed over without reaching the driver.
    if (!text) continue;
    try {
      driver.run(*text);
    } catch (const ScriptError& e) {
      std::cout.flush();
      std::fflush(stdout);
      std::cerr << "pitchquiz: script line " << number << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace app
