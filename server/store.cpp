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
    if (c.exec("score_first", {id, r.leaderboard, score}).affected() == 1) c.exec("board_count", {r.leaderboard});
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
    Result m = c.exec("me_around", {board, std::to_string(*player), std::to_string(around)});
    for (int i = 0; i < m.rows(); ++i) {
      RankedEntry e{m.integer(i, 2), m.integer(i, 0), static_cast<long>(m.integer(i, 1))};
      if (i == 0) b.me = e;
      b.around.push_back(e);
    }
    std::sort(b.around.begin(), b.around.end(), [](const RankedEntry& x, const RankedEntry& y) { return x.rank < y.rank; });
  }
  return b;
}

long long addEvents(Connection& c, long long player, const EventBatch& batch) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Event& e : batch.events) rows.push_back({e.id, e.name, e.time, nlohmann::json::parse(e.params)});
  return c.exec("events", {std::to_string(player), rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}).affected();
}

}  // namespace pqs
