#pragma once
// leaderboardManager: signs the local user in to the game services (on the component's first
// frame, and from the menu's leaderboard button), reports scores and achievements while signed
// in, and opens the service's leaderboard display. Its operations are static; the component only
// brings the first-frame sign-in to the scenes that carry it.
//
// Every call into the client is guarded: a failure it raises writes "error" to the debug log and
// ends the operation. Completions arrive on the main thread.
#include <cstdint>
#include <string>

#include "core/component.h"
#include "core/reflect.h"

class leaderboardManager : public core::Component {
 public:
  // The menu's leaderboard button. Signed in: opens the display. Otherwise marks the user as
  // signed in and starts a sign-in; the display opens at the next press, whatever the outcome.
  static void ShowLeaderboard();
  // Logs the score line; while signed in, reports `score` to `leaderboardID`.
  static void ReportScore(std::int64_t score, const std::string& leaderboardID);
  // Logs the achievement line; while signed in, reports `achievementId` as complete.
  static void ReportAchievement(const std::string& achievementId);
  // True when the last sign-in did not fail (stored GAMECENTER1 is 0, or absent).
  static bool showGameCenter();
  // Stores GAMECENTER1: 0 after a successful sign-in, 1 after a failed one.
  static void setGameCenter(bool state);

  static core::ClassInfo describe();

  // Back to a fresh process: signed out. For tests, between cases.
  static void resetForTests();

 private:
  // First frame: signs in unless already signed in or the last sign-in failed.
  void onStart() override;

  static void AuthenticateToGameCenter();
  // The sign-in completion; the same one serves every attempt.
  static void onAuthenticated(bool success);

  // True once a sign-in has succeeded, or once the leaderboard button has started one. Never
  // stored, never cleared.
  static inline bool isloged = false;

  friend struct leaderboardManagerTestAccess;
};
