// What each API call does in the database, for one authenticated player.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "server/db.h"
#include "server/request_checks.h"

namespace pqs {

struct ScoreOutcome {
  bool impossible = false;
  long best = 0;
  bool accepted = false;
};
struct RankedEntry {
  long long rank;
  long long player;
  long score;
};
struct Board {
  std::vector<RankedEntry> top;
  std::optional<RankedEntry> me;
  std::vector<RankedEntry> around;
  long long players = 0;
};

long long createPlayer(Connection& c, const std::string& tokenHash, const std::string& install);
std::optional<long long> playerOf(Connection& c, const std::string& tokenHash);
ScoreOutcome reportScore(Connection& c, long long player, const ScoreReport& r, int minIntervalMs);
double reportAchievement(Connection& c, long long player, const AchievementReport& r);
Board readBoard(Connection& c, const std::string& board, std::optional<long long> player, int around);
// Makes the ranks' snapshot and the player counts again, unless another copy did within the
// period (one refresh a period over all copies).
void refreshRanks(Connection& c, int periodMs);
// Returns the events that were new; the rest were already kept.
long long addEvents(Connection& c, long long player, const EventBatch& batch);

}  // namespace pqs
