// The SQL of each call (statements prepared in schema.cpp), bound parameters only.
#include "server/store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace pqs {

// Runs the API calls as prepared statements on the caller's connection, with numbers sent as text,
// and turns the rows into plain values. In the score, achievement and event calls a null first
// column means the token's hash matched nobody, so they return nothing before reading further
// columns. readBoards answers many reads at once and sorts mixed rows back to their askers.
// refreshRanks alone spans several statements, in its own transaction.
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
  // Higher but not raised: with a best of 7, a report of 9 skips a step, and 8 is impossible while
  // the elapsed milliseconds in column 2 are under the minimum.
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

std::vector<std::optional<Board>> readBoards(Connection& c, const std::vector<BoardQuery>& queries) {
  // Three parallel arrays: the same index in each is one read, and its 1-based position comes back
  // in column 0.
  std::vector<std::optional<std::string>> boards, hashes, arounds;
  for (const BoardQuery& q : queries) {
    boards.push_back(q.board);
    hashes.push_back(q.tokenHash);
    arounds.push_back(std::to_string(q.around));
  }
  Result rows = c.exec("boards", {textArray(boards), textArray(hashes), textArray(arounds)});
  // Rows: read (1-based; 0 for a board's own rows), board, kind, player, score, rank.
  std::map<std::string, std::vector<RankedEntry>> tops;
  std::map<std::string, long long> counts;
  std::vector<Board> out(queries.size());
  std::vector<bool> known(queries.size(), false);
  for (int i = 0; i < rows.rows(); ++i) {
    const long long read = rows.integer(i, 0);
    const char kind = rows.text(i, 2)[0];
    const RankedEntry e{rows.integer(i, 5), rows.integer(i, 3), static_cast<long>(rows.integer(i, 4))};
    if (read == 0) {
      const std::string board = rows.text(i, 1);
      // Top entries are numbered in arrival order, so the statement has to send them best first;
      // any other kind here carries the board's player count in its rank column.
      if (kind == 't') {
        auto& top = tops[board];
        top.push_back({static_cast<long long>(top.size()) + 1, e.player, e.score});
      } else {
        counts[board] = e.rank;
      }
      continue;
    }
    if (read < 1 || read > static_cast<long long>(queries.size())) throw DatabaseError("a leaderboard row of no read");
    Board& b = out[static_cast<std::size_t>(read - 1)];
    switch (kind) {
      // Only a 'w' row marks the hash as known; an 'm' row does not.
      case 'w': known[static_cast<std::size_t>(read - 1)] = true; break;
      case 'm': b.me = e; b.around.push_back(e); break;
      default: b.around.push_back(e);
    }
  }
  std::vector<std::optional<Board>> answers;
  answers.reserve(queries.size());
  for (std::size_t q = 0; q < queries.size(); ++q) {
    if (queries[q].tokenHash && !known[q]) {
      answers.emplace_back();
      continue;
    }
    Board& b = out[q];
    // Copied, not moved, because several reads may ask for the same board; one without rows gets
    // an empty top and zero players.
    b.top = tops[queries[q].board];
    b.players = counts[queries[q].board];
    std::sort(b.around.begin(), b.around.end(), [](const RankedEntry& x, const RankedEntry& y) { return x.rank < y.rank; });
    // In the top the rank is exact now; the snapshot may be a second behind.
    for (const RankedEntry& t : b.top)
      if (b.me && t.player == b.me->player && t.rank != b.me->rank) {
        // Snapshot rank 5 with neighbours 4 and 6, but third in the top: the shift is -2, and they
        // become 3, 2 and 4.
        const long long shift = t.rank - b.me->rank;
        b.me->rank += shift;
        for (RankedEntry& e : b.around) e.rank += shift;
      }
    answers.emplace_back(std::move(b));
  }
  return answers;
}

std::optional<long long> addEvents(Connection& c, const std::string& tokenHash, const EventBatch& batch) {
  nlohmann::json rows = nlohmann::json::array();
  // Parsing nests params as JSON instead of a quoted string; text that does not parse throws
  // before anything is sent.
  for (const Event& e : batch.events) rows.push_back({e.id, e.name, e.time, nlohmann::json::parse(e.params)});
  // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
  Result row = c.exec("events", {tokenHash, rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  if (row.null(0, 0)) return std::nullopt;
  return row.integer(0, 1);
}

void refreshRanks(Connection& c, int periodMs) {
  c.sql("BEGIN");
  try {
    if (c.exec("rank_turn", {std::to_string(periodMs - periodMs / 10)}).rows() == 1) {  // else another copy's turn
      c.exec("rank_fill", {});
      c.exec("rank_players", {});
      if (c.exec("rank_stats_stale", {}).rows() == 1) c.sql("ANALYZE score_ranks");
    }
    c.sql("COMMIT");
  } catch (...) {
    // On a broken connection a ROLLBACK could throw too, and its exception would replace the one
    // being passed on.
    if (c.ok()) c.sql("ROLLBACK");
    throw;
  }
}

}  // namespace pqs
