// The SQL of each call (statements prepared in schema.cpp), bound parameters only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "server/store.h"

#include <nlohmann/json.hpp>

namespace pqs {

long long createPlayer(Connection& c, const std::string& tokenHash, const std::string& install) {
  return c.exec("new_player", {tokenHash, install}).integer(0, 0);
}

std::optional<ScoreOutcome> reportScore(Connection& c, const std::string& tokenHash, const ScoreReport& r, int minIntervalMs) {
  Result row = c.exec("score", {tokenHash, r.leaderboard, std::to_string(r.score), std::to_string(minIntervalMs)});
  if (row.null(0, 0)) return std::nullopt;
  const bool raised = row.text(0, 3) == "t";
  if (row.null(0, 1)) {  // no best yet: a first best is 1 (each new best comes one question at a time)
    if (r.score > 1) return ScoreOutcome{.impossible = true};
    return ScoreOutcome{false, 1, raised};
  }
  const long best = static_cast<long>(row.integer(0, 1));
  if (raised) return ScoreOutcome{false, r.score, true};
  if (r.score <= best) return ScoreOutcome{false, best, false};
  if (r.score > best + 1 || row.integer(0, 2) < minIntervalMs) return ScoreOutcome{.impossible = true};
  return ScoreOutcome{false, best + 1, false};  // another request raised it at the same moment
}

std::optional<double> reportAchievement(Connection& c, const std::string& tokenHash, const AchievementReport& r) {
  char percent[64];
  std::snprintf(percent, sizeof percent, "%.17g", r.percent);
  Result row = c.exec("achievement", {tokenHash, r.achievement, std::string(percent)});
  if (row.null(0, 0)) return std::nullopt;
  return std::strtod(row.text(0, 1).c_str(), nullptr);
}

std::optional<Board> readBoard(Connection& c, const std::string& board, const std::optional<std::string>& tokenHash, int around) {
  Result rows = c.exec("board", {tokenHash, board, std::to_string(around)});
  Board b;
  bool known = false;
  for (int i = 0; i < rows.rows(); ++i) {
    const char kind = rows.text(i, 0)[0];
    const RankedEntry e{rows.integer(i, 3), rows.integer(i, 1), static_cast<long>(rows.integer(i, 2))};
    switch (kind) {
      case 'w': known = true; break;
      case 't': b.top.push_back({static_cast<long long>(b.top.size()) + 1, e.player, e.score}); break;
      case 'n': b.players = e.rank; break;
      case 'm': b.me = e; b.around.push_back(e); break;
      default: b.around.push_back(e);
    }
  }
  if (tokenHash && !known) return std::nullopt;
  std::sort(b.around.begin(), b.around.end(), [](const RankedEntry& x, const RankedEntry& y) { return x.rank < y.rank; });
  // In the top the rank is exact now; the snapshot may be a second behind.
  for (const RankedEntry& t : b.top)
    if (b.me && t.player == b.me->player && t.rank != b.me->rank) {
      const long long shift = t.rank - b.me->rank;
      b.me->rank += shift;
      for (RankedEntry& e : b.around) e.rank += shift;
    }
  return b;
}

std::optional<long long> addEvents(Connection& c, const std::string& tokenHash, const EventBatch& batch) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Event& e : batch.events) rows.push_back({e.id, e.name, e.time, nlohmann::json::parse(e.params)});
  Result row = c.exec("events", {tokenHash, rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  if (row.null(0, 0)) return std::nullopt;
  return row.integer(0, 1);
}

void refreshRanks(Connection& c, int periodMs) {
  c.sql("BEGIN");
  try {
    if (c.exec("rank_turn", {std::to_string(periodMs - periodMs / 10)}).rows() == 1) {  // else another copy's turn
      c.exec("rank_clear", {});
      c.exec("rank_fill", {});
      c.exec("rank_players", {});
    }
    c.sql("COMMIT");
  } catch (...) {
    if (c.ok()) c.sql("ROLLBACK");
    throw;
  }
}

}  // namespace pqs
