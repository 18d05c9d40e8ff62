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

// Every call but createPlayer names the player by its token's hash and answers nothing (the
// token is unknown) or the outcome; the lookup and the work are one statement.
long long createPlayer(Connection& c, const std::string& tokenHash, const std::string& install);
std::optional<ScoreOutcome> reportScore(Connection& c, const std::string& tokenHash, const ScoreReport& r, int minIntervalMs);
std::optional<double> reportAchievement(Connection& c, const std::string& tokenHash, const AchievementReport& r);
// Leaderboard reads, any number in one statement: each names its board, its token's hash (none:
// the top and the count alone) and how many neighbours on each side. Answers in the same order;
// nothing where the hash is unknown.
struct BoardQuery {
  std::string board;
  std::optional<std::string> tokenHash;
  int around = 2;
};
std::vector<std::optional<Board>> readBoards(Connection& c, const std::vector<BoardQuery>& queries);
// The events that were new (the rest were already kept).
std::optional<long long> addEvents(Connection& c, const std::string& tokenHash, const EventBatch& batch);
// Brings the ranks' snapshot and the player counts up to date (and has the snapshot analysed
// when the planner's figures for it are far behind), unless another copy did within the period
// (one refresh a period over all copies).
void refreshRanks(Connection& c, int periodMs);

}  // namespace pqs
