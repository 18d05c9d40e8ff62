// Version 1: players, scores (with the rank index), leaderboards' counts, achievements, events and
// the rate limits' windows.
#include "server/schema.h"

namespace pqs {

void ensureSchema(Connection& c) {
  c.sql("SELECT pg_advisory_lock(7215)");
  try {
    c.sql("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    Result v = c.sql("SELECT coalesce(max(version), 0) FROM schema_version");
    const long long have = v.integer(0, 0);
    if (have > kSchemaVersion)
      throw DatabaseError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                          std::to_string(kSchemaVersion));
    if (have < 1) {
      c.sql(R"SQL(
BEGIN;
CREATE TABLE players (
  id bigserial PRIMARY KEY,
  token_hash bytea NOT NULL UNIQUE,
  install text NOT NULL,
  created timestamptz NOT NULL DEFAULT now());
CREATE TABLE scores (
  player bigint NOT NULL REFERENCES players,
  leaderboard text NOT NULL,
  best integer NOT NULL,
  reached timestamptz NOT NULL,
  PRIMARY KEY (player, leaderboard));
-- The ranking order as one ascending key: counting the entries ahead of a player, and reading
-- the neighbours, are index range scans.
CREATE INDEX scores_rank ON scores (leaderboard, (-best), reached, player);
-- Made again about once a second by one copy (refreshRanks): each leaderboard's player count,
-- and for each best the entries at or above it, so that a rank is one lookup there plus the
-- ties counted exactly.
CREATE TABLE leaderboards (id text PRIMARY KEY, players bigint NOT NULL);
CREATE TABLE score_ranks (leaderboard text NOT NULL, best integer NOT NULL, at_or_above bigint NOT NULL,
  PRIMARY KEY (leaderboard, best));
CREATE TABLE rank_refresh (at timestamptz NOT NULL);
INSERT INTO rank_refresh VALUES ('-infinity');
CREATE TABLE achievements (
  player bigint NOT NULL REFERENCES players,
  achievement text NOT NULL,
  percent double precision NOT NULL,
  PRIMARY KEY (player, achievement));
CREATE TABLE events (
  player bigint NOT NULL,
  id text NOT NULL,
  name text NOT NULL,
  time timestamptz NOT NULL,
  params jsonb NOT NULL,
  received timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (player, id));
CREATE UNLOGGED TABLE rate_windows (
  key text NOT NULL,
  window_start bigint NOT NULL,
  hits bigint NOT NULL,
  PRIMARY KEY (key, window_start));
INSERT INTO schema_version VALUES (1);
COMMIT;
)SQL");
    }
  } catch (...) {
    c.sql("ROLLBACK");
    c.sql("SELECT pg_advisory_unlock(7215)");
    throw;
  }
  c.sql("SELECT pg_advisory_unlock(7215)");
}

void prepareStatements(Connection& c) {
  c.prepare("health", "SELECT 1");
  c.prepare("new_player", "INSERT INTO players (token_hash, install) VALUES (decode($1, 'hex'), $2) RETURNING id");
  c.prepare("who", "SELECT id FROM players WHERE token_hash = decode($1, 'hex')");
  c.prepare("score_of",
            "SELECT best, (extract(epoch FROM clock_timestamp() - reached) * 1000)::bigint FROM scores "
            "WHERE player = $1 AND leaderboard = $2 FOR UPDATE");
  c.prepare("score_first",
            "INSERT INTO scores (player, leaderboard, best, reached) VALUES ($1, $2, $3, clock_timestamp()) "
            "ON CONFLICT DO NOTHING");
  c.prepare("score_raise",
            "UPDATE scores SET best = $3, reached = clock_timestamp() WHERE player = $1 AND leaderboard = $2 AND best = $3 - 1");
  c.prepare("achievement",
            "INSERT INTO achievements (player, achievement, percent) VALUES ($1, $2, $3) ON CONFLICT (player, achievement) "
            "DO UPDATE SET percent = greatest(achievements.percent, excluded.percent) RETURNING percent");
  c.prepare("top", "SELECT player, best FROM scores WHERE leaderboard = $1 ORDER BY -best, reached, player LIMIT 10");
  c.prepare("players", "SELECT players FROM leaderboards WHERE id = $1");
  // The player's own entry, then its rank and N on each side with that entry's key as constants
  // (so each part is an index range). The entries ahead are the snapshot's count above the
  // player's best plus the ties ahead, counted now; a leaderboard with no snapshot yet is
  // counted whole. $1 board, $2 best, $3 reached, $4 player, $5 N.
  c.prepare("me", "SELECT best, reached FROM scores WHERE player = $2 AND leaderboard = $1");
  c.prepare("around", R"SQL(
WITH ahead AS (SELECT CASE WHEN EXISTS (SELECT 1 FROM score_ranks WHERE leaderboard = $1) THEN
    coalesce((SELECT at_or_above FROM score_ranks WHERE leaderboard = $1 AND best > $2 ORDER BY best LIMIT 1), 0)
    + (SELECT count(*) FROM scores WHERE leaderboard = $1 AND -best = -$2::int
       AND (-best, reached, player) < (-$2::int, $3::timestamptz, $4::bigint))
  ELSE (SELECT count(*) FROM scores
        WHERE leaderboard = $1 AND (-best, reached, player) < (-$2::int, $3::timestamptz, $4::bigint)) END AS n),
before AS (SELECT player, best, -row_number() OVER (ORDER BY -best DESC, reached DESC, player DESC) AS pos
           FROM scores WHERE leaderboard = $1 AND (-best, reached, player) < (-$2::int, $3::timestamptz, $4::bigint)
           ORDER BY -best DESC, reached DESC, player DESC LIMIT $5),
after AS (SELECT player, best, row_number() OVER (ORDER BY -best, reached, player) AS pos
          FROM scores WHERE leaderboard = $1 AND (-best, reached, player) > (-$2::int, $3::timestamptz, $4::bigint)
          ORDER BY -best, reached, player LIMIT $5)
SELECT $4::bigint, $2::int, n + 1 FROM ahead
UNION ALL SELECT player, best, (SELECT n FROM ahead) + 1 + pos FROM before
UNION ALL SELECT player, best, (SELECT n FROM ahead) + 1 + pos FROM after
)SQL");
  // One refresh a period over every copy: the row's update is the turn.
  c.prepare("rank_turn", "UPDATE rank_refresh SET at = now() WHERE at < now() - make_interval(secs => $1::double precision / 1000) RETURNING 1");
  c.prepare("rank_clear", "DELETE FROM score_ranks");
  c.prepare("rank_fill", R"SQL(
INSERT INTO score_ranks (leaderboard, best, at_or_above)
SELECT leaderboard, best, sum(count(*)) OVER (PARTITION BY leaderboard ORDER BY best DESC) FROM scores GROUP BY leaderboard, best)SQL");
  c.prepare("rank_players", R"SQL(
INSERT INTO leaderboards (id, players) SELECT leaderboard, count(*) FROM scores GROUP BY leaderboard
ON CONFLICT (id) DO UPDATE SET players = excluded.players)SQL");
  c.prepare("events", R"SQL(
INSERT INTO events (player, id, name, time, params)
SELECT $1, e->>0, e->>1, (e->>2)::timestamptz, e->3 FROM jsonb_array_elements($2::jsonb) AS e
ON CONFLICT DO NOTHING)SQL");
  c.prepare("rate_add", R"SQL(
INSERT INTO rate_windows AS r (key, window_start, hits)
SELECT k, $1, h FROM unnest($2::text[], $3::bigint[]) AS t(k, h) ORDER BY k
ON CONFLICT (key, window_start) DO UPDATE SET hits = r.hits + excluded.hits
RETURNING key, hits)SQL");
  c.prepare("rate_forget", "DELETE FROM rate_windows WHERE window_start < $1");
}

}  // namespace pqs
