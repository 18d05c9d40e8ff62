/*
 * Loads the roster into the registered utilityEngine and gives the rest of the game typed access
 * to the progress store. Creation claims the singleton, fills playerList from the content
 * directory, then has LOAD_SYSTEM build the question order from it. The progress accessors are
 * static and keep no copy of a value: reads go to the store with a default, and writes are saved
 * at once.
 */
#include "progress/utility_engine.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/content_file.h"
#include "core/platform.h"
#include "core/trace.h"
#include "progress/roster_pack.h"

namespace progress {
namespace {

// The function-local static is built on first use, so a sender can be set even during static
// initialization.
std::function<void()>& rateShowEventSender() {
  static std::function<void()> sender;
  return sender;
}

void sendRateShowEvent() {
  if (auto& sender = rateShowEventSender()) {
    sender();
  } else if (core::platform().analytics) {
    core::analytics().customEvent("eventRateShow");
  }
}

void writeInt(const char* key, int value) {
  core::Store& store = core::store();
  store.setInt(key, value);
  store.save();
}

void writeText(const char* key, std::string_view value) {
  core::Store& store = core::store();
  store.setText(key, value);
  store.save();
}

int readInt(const char* key, int defaultValue) { return core::store().getInt(key, defaultValue); }

std::string playerLine(const footballPlayer& p) { return "SS! i: " + std::to_string(p.id) + ", name: " + p.name; }

}  // namespace

void setRateShowEventSender(std::function<void()> sender) { rateShowEventSender() = std::move(sender); }

}  // namespace progress

using namespace progress;

utilityEngine* utilityEngine::instance = nullptr;

utilityEngine::~utilityEngine() {
  // A rejected duplicate also ends up here, and must not unregister the live instance.
  if (instance == this) instance = nullptr;
}

void utilityEngine::onCreate() {
  if (!core::claimSingleton(this, instance)) return;
  // The roster comes first because playerShuffList points into playerList.
  INIT_PLAYERS();
  LOAD_SYSTEM();
}

core::ClassInfo utilityEngine::describe() { return core::describe<utilityEngine>("utilityEngine"); }

// ---- Roster

void utilityEngine::INIT_PLAYERS() {
  const std::filesystem::path file = std::filesystem::path(core::resources().contentDir()) / "roster.tsv";
  // Bounded and never blocking, like every content file: a FIFO or /dev/zero here must not hang the start.
  const core::ContentFile text = core::readContentFile(file.string(), core::kMaxRosterBytes);
  if (!text.ok()) throw std::runtime_error("roster: " + file.string() + " " + text.why);
  // The whole file is checked before anything is copied, so a bad roster throws with playerList
  // still empty.
  RosterCheck roster = checkRoster(text.bytes);
  // The app checks the pack before the first scene; a roster that gets here broken is a bug.
  if (!roster.ok()) throw std::runtime_error("roster: " + file.string() + ": " + formatProblem(roster.problems.front()));
  for (const footballPlayer& entry : roster.players) {
    footballPlayer& p = playerList.emplace_back();
    p.id = entry.id;
    p.name = entry.name;
    p.ref = entry.ref;
  }
}

void utilityEngine::PRINT_ALL_PLAYERS() const {
  for (const footballPlayer& p : playerList) core::logInfo(playerLine(p));
}

// Logs, for each entry, the first other entry with the same name. If ids 4, 9 and 12 share one,
// the lines name 9, 4 and 4.
void utilityEngine::CHECK_SAME() const {
  for (const footballPlayer& e : playerList) {
    auto other = std::find_if(playerList.begin(), playerList.end(),
                              [&](const footballPlayer& d) { return d.name == e.name && d.id != e.id; });
    if (other != playerList.end()) core::logInfo(playerLine(*other));
  }
}

// ---- Question order: progress/question_order.cpp

// ---- Progress store

int utilityEngine::getCheckPoint() { return readInt(keys::checkpoint, 0); }
// Stored without a range check. A right answer to the last question stores a rank one past the
// end, which gameEngine::onStart takes as the winner.
void utilityEngine::setCheckPoint(int point) { writeInt(keys::checkpoint, point); }
int utilityEngine::getScore() { return readInt(keys::score, 0); }
void utilityEngine::setScore(int score) { writeInt(keys::score, score); }
std::string utilityEngine::getQQ() { return core::store().getText(keys::order, ""); }
void utilityEngine::setQQ(const std::string& qq) { writeText(keys::order, qq); }

// Only the store changes here; playerShuffList keeps the old order until LOAD_SYSTEM runs, as
// gameEngine::showWinner does right after.
void utilityEngine::resetQQ() {
  writeText(keys::order, "");
  setCheckPoint(0);
}

int utilityEngine::getSound() { return readInt(keys::sound, 1); }
void utilityEngine::setSound(int i) { writeInt(keys::sound, i); }
bool utilityEngine::showRate() { return readInt(keys::rateUs, 0) == 1; }

void utilityEngine::setShowedRate(bool state) {
  // Sent for either state, so a false also counts as an event.
  sendRateShowEvent();
  writeInt(keys::rateUs, state ? 1 : 0);
}

// From an empty store, the first splashStartGame makes the count 1 and this stays false; the
// second makes it 2 and this turns true. The RATEUS flag is not consulted.
bool utilityEngine::needShowRate() { return readInt(keys::openCount, 0) > 1; }
void utilityEngine::splashStartGame() { increaseGameOpenCount(readInt(keys::openCount, 0)); }

void utilityEngine::increaseGameOpenCount(int value) {
  // The counter only grows; at the top of the range it stays there.
  writeInt(keys::openCount, value < std::numeric_limits<int>::max() ? value + 1 : value);
}
