// The SQL of each call (statements prepared in schema.cpp), bound parameters only.
#include "server/store.h"

#include <nlohmann/json.hpp>

namespace pqs {
namespace {

// A transaction that rolls back unless committed, so a failed statement leaves the pooled
// connection clean.
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { c_.sql("BEGIN"); }
  ~Transaction() {
    if (!done_ && c_.ok()) {
      try {
        c_.sql("ROLLBACK");
      } catch (...) {
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    c_.sql("COMMIT");
    done_ = true;
  }

 private:
  Connection& c_;
  bool done_ = false;
};

}  // namespace

long long createPlayer(Connection& c, const std::string& tokenHash, const std::string& install) {
  return c.exec("new_player", {tokenHash, install}).integer(0, 0);
}

std::optional<long long> playerOf(Connection& c, const std::string& tokenHash) {
  Result r = c.exec("who", {tokenHash});
  if (r.rows() == 0) return std::nullopt;
  return r.integer(0, 0);
}

ScoreOutcome reportScore(Connection& c, long long player, const ScoreReport& r, int minIntervalMs) {
  const std::string id = std::to_string(player), score = std::to_string(r.score);
  Transaction t(c);
  Result have = c.exec("score_of", {id, r.leaderboard});
  ScoreOutcome out;
  if (have.rows() == 0) {
    // A first best is 1: the game reports each new best one question at a time.
    if (r.score > 1) return {.impossible = true};
    c.exec("score_first", {id, r.leaderboard, score});
    out = {false, 1, true};
  } else {
    const long best = static_cast<long>(have.integer(0, 0));
    const long long sinceMs = have.integer(0, 1);
    if (r.score <= best) return {false, best, false};
    if (r.score > best + 1 || sinceMs < minIntervalMs) return {.impossible = true};
    c.exec("score_raise", {id, r.leaderboard, score});
    out = {false, r.score, true};
  }
  t.commit();
  return out;
}

double reportAchievement(Connection& c, long long player, const AchievementReport& r) {
  char percent[64];
  std::snprintf(percent, sizeof percent, "%.17g", r.percent);
  return std::strtod(c.exec("achievement", {std::to_string(player), r.achievement, std::string(percent)}).text(0, 0).c_str(), nullptr);
}

Board readBoard(Connection& c, const std::string& board, std::optional<long long> player, int around) {
  Board b;
  Result top = c.exec("top", {board});
  for (int i = 0; i < top.rows(); ++i) b.top.push_back({i + 1, top.integer(i, 0), static_cast<long>(top.integer(i, 1))});
  Result n = c.exec("players", {board});
  b.players = n.rows() ? n.integer(0, 0) : 0;
  if (player) {
    Result me = c.exec("me", {board, std::to_string(*player)});
    if (me.rows() == 0) return b;
    Result m = c.exec("around", {board, me.text(0, 0), me.text(0, 1), std::to_string(*player), std::to_string(around)});
    for (int i = 0; i < m.rows(); ++i) {
      RankedEntry e{m.integer(i, 2), m.integer(i, 0), static_cast<long>(m.integer(i, 1))};
      if (i == 0) b.me = e;
      b.around.push_back(e);
    }
    std::sort(b.around.begin(), b.around.end(), [](const RankedEntry& x, const RankedEntry& y) { return x.rank < y.rank; });
    // In the top the rank is exact now; the snapshot may be a second behind.
    for (const RankedEntry& t : b.top)
      if (b.me && t.player == b.me->player && t.rank != b.me->rank) {
        const long long shift = t.rank - b.me->rank;
        b.me->rank += shift;
        for (RankedEntry& e : b.around) e.rank += shift;
      }
  }
  return b;
}

void refreshRanks(Connection& c, int periodMs) {
  Transaction t(c);
  if (c.exec("rank_turn", {std::to_string(periodMs - periodMs / 10)}).rows() == 0) return;  // another copy's turn
  c.exec("rank_clear", {});
  c.exec("rank_fill", {});
  c.exec("rank_players", {});
  t.commit();
}

long long addEvents(Connection& c, long long player, const EventBatch& batch) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Event& e : batch.events) rows.push_back({e.id, e.name, e.time, nlohmann::json::parse(e.params)});
  return c.exec("events", {std::to_string(player), rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}).affected();
}

}  // namespace pqs
