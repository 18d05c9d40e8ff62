/*
 * Keeps two pieces of sign-in state and lets them steer every call to the game services. The
 * in-memory isloged opens the way for reports and the leaderboard display, while a stored flag
 * decides whether a scene's first frame may sign in by itself. Sign-in results come back through
 * onAuthenticated, which updates the stored flag either way.
 */
#include "services/leaderboard_manager.h"

#include "core/platform.h"
#include "core/trace.h"
#include "progress/utility_engine.h"

namespace {

// The stored key that remembers a failed sign-in: 1 after a failure, 0 (or absent) otherwise.
constexpr const char* kGameCenterKey = progress::keys::gameCenter;

// Runs one call into the game-services client; a failure it raises is logged as "error".
template <class Call>
void guarded(Call&& call) {
  // Covers only what is thrown during the call itself; a completion that runs after it has
  // returned is outside this guard.
  try {
    call();
  } catch (...) {
    core::logInfo("error");
  }
}

}  // namespace

void leaderboardManager::onStart() {
  // isloged is shared by all instances, so a later scene carrying the component does not sign in
  // again.
  if (!isloged && showGameCenter()) AuthenticateToGameCenter();
}

void leaderboardManager::AuthenticateToGameCenter() {
  guarded([] {
    core::GameServices& client = core::gameServices();
    const core::GameServicesConfig config;
    // If initialize or activate throws, authenticate is not reached and the stored flag keeps its
    // value.
    client.initialize(config);
    client.activate();
    client.authenticate(&leaderboardManager::onAuthenticated);
  });
}

void leaderboardManager::onAuthenticated(bool success) {
  if (success) {
    isloged = true;
    setGameCenter(true);
    core::logInfo("Authentication successful");
  } else {
    // Stops the automatic attempt at the next onStart; a later success stores 0 and allows it
    // again.
    setGameCenter(false);
    core::logInfo("Authentication failed");
  }
}

void leaderboardManager::ShowLeaderboard() {
  guarded([] {
    if (isloged) {
      core::gameServices().showLeaderboardUI();
    } else {
      isloged = true;
      AuthenticateToGameCenter();
    }
  });
}

void leaderboardManager::ReportScore(std::int64_t score, const std::string& leaderboardID) {
  core::logInfo("SS! score:" + std::to_string(score) + " id:" + leaderboardID);
  if (!isloged) return;
  guarded([&] {
    // Score and id are captured by value because the completion may run after this function has
    // returned.
    core::gameServices().reportScore(score, leaderboardID, [score, leaderboardID](bool success) {
      if (success) {
        core::logInfo("Reported score successfully =>" + leaderboardID);
        core::logInfo("Reported score successfully");
      } else {
        core::logInfo("Failed to report score");
        core::logInfo("Failed to report score");
      }
      core::logInfo("New Score:" + std::to_string(score));
    });
  });
}

void leaderboardManager::ReportAchievement(const std::string& achievementId) {
  core::logInfo("achievement =>" + achievementId);
  if (!isloged) return;
  guarded([&] {
    // 100.0 is full completion; partial progress is never sent.
    core::gameServices().reportProgress(achievementId, 100.0, [achievementId](bool success) {
      if (success) {
        core::logInfo("Reported achievement successfully =>" + achievementId);
        core::logInfo("Reported achievement successfully");
      } else {
        core::logInfo("Failed to report achievement");
        core::logInfo("Failed to report achievement");
      }
    });
  });
}

// The default of 0 lets a first launch, with nothing stored, try to sign in.
bool leaderboardManager::showGameCenter() { return core::store().getInt(kGameCenterKey, 0) == 0; }

void leaderboardManager::setGameCenter(bool state) {
  // The stored value is inverted: true writes 0, false writes 1.
  core::store().setInt(kGameCenterKey, state ? 0 : 1);
  core::store().save();
}

core::ClassInfo leaderboardManager::describe() { return core::describe<leaderboardManager>("leaderboardManager"); }

// Leaves the stored flag untouched.
void leaderboardManager::resetForTests() { isloged = false; }
