// The browser's parts of the app: the page turns the loop, portraits come from the site as the
// questions approach, and the page's own test hook (pitchquiz_probe) reads and drives the game.
#include <SDL_mixer.h>
#include <malloc.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/already_running.h"
#include "app/game.h"
#include "core/types.h"
#include "app/platform_parts.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#include "platform/web/main_loop.h"
#include "platform/web/portraits.h"
#include "platform/web/web_resources.h"
#include "progress/utility_engine.h"
#include "quiz/game_engine.h"
#include "runtime/game_object.h"

namespace app {
namespace {

platform_web::WebResources* webResources = nullptr;
Game* liveGame = nullptr;

// Portraits of the question on screen and the next ones, queued while the player answers (and,
// on the menu, from the question the game will start with). On a quick line the current one and
// the next two; where one portrait takes about as long as a question lasts, two more per such
// question are kept in hand, so a slow line still has the next photos in before they are asked.
constexpr int kAhead = 3;        // from the current question on
constexpr int kMostAhead = 10;
constexpr double kQuestionMs = 3000;  // a quick player's question: its reveals and a tap

int portraitsAhead() {
  const double extra = 2 * platform_web::typicalFetchMs() / kQuestionMs;
  return std::clamp(kAhead + static_cast<int>(std::lround(extra)), kAhead, kMostAhead);
}

constexpr double kLaterAfterMs = 300;

// Once the menu has taken input for a moment, or the game has started: the files no screen needed
// so far (the full-screen advertisements' art), so they do not hold up the menu.
void fetchLaterOnMenu() {
  static double menuSince = -1;  // ms, the page's clock
  static bool done = false;
  if (done) return;
  const int scene = liveGame->engine().currentScene();
  if (scene == scenes::splash) return;
  const double now = emscripten_get_now();
  if (menuSince < 0) menuSince = now;
  // A player quick to start the game starts these with it.
  if (scene == scenes::menu && now - menuSince < kLaterAfterMs) return;
  done = true;
  MAIN_THREAD_EM_ASM({ Module.pitchquizFiles.fetchLater(); });
}

void prefetchUpcoming() {
  utilityEngine* utility = utilityEngine::Instance();
  if (!webResources || !utility || utility->playerShuffList.empty()) return;
  // The stored checkpoint is the question being asked (or, on the menu, the one to come).
  const int rank = std::max(utilityEngine::getCheckPoint(), 0);
  const int count = static_cast<int>(utility->playerShuffList.size());
  const int to = std::min(rank + portraitsAhead(), count);
  static int queuedFrom = -1, queuedTo = -1;
  if (rank == queuedFrom && to == queuedTo) return;
  queuedFrom = rank;
  queuedTo = to;
  // In question order: the page fetches them in the order they are queued.
  for (int r = rank; r < to; ++r) webResources->prefetchPortrait(utility->getPlayer(r).id);
}

nlohmann::json rectOf(runtime::GameObject* object) {
  if (!object) return {{"error", "no such shown button"}};
  const core::Rect r = object->worldRect();
  return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}

// The answer button whose label is (or is not) the right name, as the headless driver finds it.
runtime::GameObject* answerButton(Game& game, bool right) {
  auto* quiz = dynamic_cast<gameEngine*>(game.engine().liveComponent("gameEngine"));
  if (!quiz) return nullptr;
  for (std::size_t i = 0; i < quiz->buttons.size() && i < quiz->buttonsTexts.size(); ++i) {
    core::Button* b = quiz->buttons[i];
    core::Text* label = quiz->buttonsTexts[i];
    if (!b || !label || !b->owner().isShown()) continue;
    if ((label->text() == quiz->rightName()) == right) return dynamic_cast<runtime::GameObject*>(&b->owner());
  }
  return nullptr;
}

nlohmann::json probe(Game& game, const std::string& line) {
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd;
  std::getline(in >> std::ws, arg);
  if (cmd == "scene") return {{"scene", game.engine().currentScene()}};
  if (cmd == "button") return rectOf(game.engine().findShownButton(arg));
  if (cmd == "answer") return rectOf(answerButton(game, arg == "right"));
  if (cmd == "dump") return nlohmann::json::parse(game.engine().dumpJson());
  if (cmd == "rewarded") return {{"onScreen", game.adNetwork().rewardedOnScreen()}, {"away", game.adNetwork().away()}};
  if (cmd == "audio") {
    // What the mixer plays now (the page links it in: platform/web/mixer_library.cpp). Asked of
    // a mixer that never opened, it answers zeros.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    const bool open = Mix_QuerySpec(&frequency, &format, &channels) != 0;
    return {{"open", open},
            {"music", open && Mix_PlayingMusic() != 0},
            {"paused", open && Mix_PausedMusic() != 0},
            {"effects", open ? Mix_Playing(-1) : 0},
            {"master", open ? Mix_MasterVolume(-1) : 0}};
  }
  if (cmd == "memory") {
    const struct mallinfo m = mallinfo();
    return {{"heapInUse", m.uordblks}, {"heapTotal", m.arena}};
  }
  if (cmd == "fullscreen") {
    const core::Rect c = platform_local::LocalAdNetwork::kCloseButton;
    return {{"onScreen", game.adNetwork().fullScreenOnScreen()},
            {"close", {{"x", c.x}, {"y", c.y}, {"w", c.w}, {"h", c.h}}}};
  }
  if (cmd == "ad") {
    if (!game.adNetwork().rewardedOnScreen()) return {{"error", "no rewarded advertisement on screen"}};
    if (arg == "earn") game.adNetwork().scriptEarn();
    else if (arg == "close") game.adNetwork().scriptClose();
    else return {{"error", "ad needs earn or close"}};
    return {{"ok", true}};
  }
  if (cmd == "world") {  // the leaderboard display's world board (platform/online)
    const auto& w = game.gameServices().worldBoard();
    const char* states[] = {"none", "loading", "online", "offline"};
    nlohmann::json j{{"state", states[static_cast<int>(w.state)]}, {"players", w.players}, {"top", w.top.size()},
                     {"open", game.gameServices().leaderboardOpen()}};
    if (w.me) j["me"] = {{"rank", w.me->rank}, {"score", w.me->score}, {"player", w.me->player}};
    return j;
  }
  if (cmd == "store") {
    const auto v = game.storedValue(arg);
    if (v.kind == Game::StoredValue::Kind::absent) return {{"absent", true}};
    return {{"value", v.text}};
  }
  return {{"error", "unknown probe '" + cmd + "'"}};
}

}  // namespace

std::unique_ptr<core::Resources> makeResources(const std::string& packDir, const std::string& gameContentDir) {
  auto resources = std::make_unique<platform_web::WebResources>(packDir, gameContentDir);
  webResources = resources.get();
  return resources;
}

bool checksRosterAtStart() { return false; }

bool checksScenesAtStart() { return false; }

bool opensSoundAfterFirstFrame() { return false; }

namespace {
bool soundWanted = false;  // the player has made a gesture: the page may play sound
}  // namespace

// The scenes other than the splash are checked in this turn: the first shows the splash's first
// look, the second makes the game, the third is the game's first frame after it, so none of them
// waits for the check.
constexpr int kCheckScenesInTurn = 4;
constexpr int kMarkedTurns = 16;

void loopWindow(std::function<Game*()> game, std::function<bool(bool mayWait)> turn) {
  platform_web::runMainLoop([game = std::move(game), turn = std::move(turn), turns = 0]() mutable {
    ++turns;
    liveGame = game();
    if (liveGame && turns == kCheckScenesInTurn) {
      try {
        liveGame->checkScenes();
      } catch (const StartupError& e) {
        platform_web::showFatal(e.what());
        return false;
      }
    }
    if (liveGame) {
      if (soundWanted) liveGame->openAudio();  // a gesture came before the game was made
      prefetchUpcoming();
      fetchLaterOnMenu();
    }
    bool more = false;
    try {
      more = turn(false);
    } catch (const StartupError& e) {  // the game could not be made: what is wrong, on the page
      platform_web::showFatal(e.what());
      return false;
    }
    liveGame = game();
    // The start's turns, each marked on the page's timeline (bench/web/long_tasks.js reads them).
    if (turns <= kMarkedTurns) MAIN_THREAD_EM_ASM({ performance.mark('pitchquiz turn ' + $0); }, turns);
    if (turns == 1) {  // the page takes its loading bar away once the game draws
      MAIN_THREAD_EM_ASM({ if (Module.pitchquizFirstFrame) Module.pitchquizFirstFrame(); });
    }
    return more;
  });
}

}  // namespace app

// The page's test hook: one command, a JSON answer (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pitchquiz_probe(const char* command) {
  static std::string answer;
  try {
    answer = app::liveGame ? app::probe(*app::liveGame, command).dump() : R"({"error":"the game has not started"})";
  } catch (const std::exception& e) {
    answer = nlohmann::json{{"error", e.what()}}.dump();
  }
  return answer.c_str();
}

// The words of a tab that finds the game playing in another tab (platform/web/pre_tab_lock.js), in the
// language --lang names (lang, "" when not given), else the browser's. Called before main().
extern "C" EMSCRIPTEN_KEEPALIVE const char* pitchquiz_already_running_words(const char* lang) {
  static std::string answer;
  const auto words = localization::alreadyRunningInTabTexts(app::alreadyRunningLanguage(lang));
  answer = nlohmann::json{{"title", words.title}, {"body", words.body}, {"hint", words.hint}}.dump();
  return answer.c_str();
}

// The player's first gesture (platform/web/pre_sound.js, in its handler, where a browser lets a
// page start sound): the sound device opens now, its music starting where the game asked for it.
extern "C" EMSCRIPTEN_KEEPALIVE void pitchquiz_open_sound() {
  app::soundWanted = true;
  if (app::liveGame) app::liveGame->openAudio();
}

// The page is hidden (a background tab) or shown again (platform/web/pre.js): its turns stop
// while hidden, but the game's clock runs on, and an advertisement nobody sees is not watched.
extern "C" EMSCRIPTEN_KEEPALIVE void pitchquiz_page_hidden(int hidden) {
  if (app::liveGame) app::liveGame->adNetwork().setAway(hidden != 0);
}
