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
  // Every statement's plan fits any of its parameters (index lookups and ranges on keys), and
  // planning the leaderboard's anew each time cost three times its execution: plan once.
  c.sql("SET plan_cache_mode = force_generic_plan");
  c.prepare("health", "SELECT 1");
  c.prepare("new_player", "INSERT INTO players (token_hash, install) VALUES (decode($1, 'hex'), $2) RETURNING id");
  // Each call below is one statement, so one round trip: the token's player found by its hash
  // in the same statement as the work ($1 is always the hash; no player, no work).
  c.prepare("score", R"SQL(
WITH who AS (SELECT id FROM players WHERE token_hash = decode($1, 'hex')),
cur AS (SELECT s.best, (extract(epoch FROM clock_timestamp() - s.reached) * 1000)::bigint AS since
        FROM scores s, who WHERE s.player = who.id AND s.leaderboard = $2),
raised AS (UPDATE scores s SET best = $3, reached = clock_timestamp() FROM who
           WHERE s.player = who.id AND s.leaderboard = $2 AND s.best = $3 - 1
             AND s.reached <= clock_timestamp() - make_interval(secs => $4::double precision / 1000) RETURNING s.best),
first AS (INSERT INTO scores (player, leaderboard, best, reached) SELECT id, $2, 1, clock_timestamp() FROM who
          WHERE $3 = 1 AND NOT EXISTS (SELECT 1 FROM cur) ON CONFLICT DO NOTHING RETURNING best)
SELECT (SELECT id FROM who), (SELECT best FROM cur), (SELECT since FROM cur),
       EXISTS (SELECT 1 FROM raised) OR EXISTS (SELECT 1 FROM first))SQL");
  c.prepare("achievement", R"SQL(
WITH who AS (SELECT id FROM players WHERE token_hash = decode($1, 'hex')),
kept AS (INSERT INTO achievements (player, achievement, percent) SELECT id, $2, $3 FROM who
         ON CONFLICT (player, achievement) DO UPDATE SET percent = greatest(achievements.percent, excluded.percent)
         RETURNING percent)
SELECT (SELECT id FROM who), (SELECT percent FROM kept))SQL");
  c.prepare("events", R"SQL(
WITH who AS (SELECT id FROM players WHERE token_hash = decode($1, 'hex')),
added AS (INSERT INTO events (player, id, name, time, params)
          SELECT who.id, e->>0, e->>1, (e->>2)::timestamptz, e->3 FROM who, jsonb_array_elements($2::jsonb) AS e
          ON CONFLICT DO NOTHING RETURNING 1)
SELECT (SELECT id FROM who), (SELECT count(*) FROM added))SQL");
  // Leaderboard reads, any number at once: for each its board, its token's hash or NULL, and N
  // (arrays, $1 $2 $3, the read numbered by its place). Each board's top and count once; for
  // each read with a known player its entry, its rank and N on each side. The neighbours are
  // index ranges from the player's key (LATERAL: the key is a constant to each scan). The
  // entries ahead are the snapshot's count above the player's best plus the ties ahead, counted
  // now; a leaderboard with no snapshot yet (no row above any best: each snapshot has a last row
  // above every possible best) is counted whole. Every lookup is a LATERAL or a
  // subquery on a key, so the plan is index lookups whatever the number of reads.
  // Rows: read (0 for a board's own), board, kind, player, score, rank.
  c.prepare("boards", R"SQL(
WITH q AS (SELECT r.i::int AS i, r.b, r.h, r.n::int AS n
           FROM unnest($1::text[], $2::text[], $3::int[]) WITH ORDINALITY AS r(b, h, n, i)),
who AS (SELECT q.i, q.b, q.n, p.id FROM q CROSS JOIN LATERAL (
          SELECT id FROM players WHERE token_hash = decode(q.h, 'hex')) p),
me AS (SELECT who.i, who.b, who.n, s.best, s.reached, s.player FROM who CROSS JOIN LATERAL (
         SELECT best, reached, player FROM scores WHERE player = who.id AND leaderboard = who.b) s),
ahead AS (SELECT me.*, coalesce(
    (SELECT r.at_or_above FROM score_ranks r WHERE r.leaderboard = me.b AND r.best > me.best ORDER BY r.best LIMIT 1)
    + (SELECT count(*) FROM scores s WHERE s.leaderboard = me.b AND -s.best = -me.best
       AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player)),
    (SELECT count(*) FROM scores s
     WHERE s.leaderboard = me.b AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player))) AS k FROM me),
boards AS (SELECT DISTINCT b FROM q)
SELECT i, '', 'w', id, 0, 0 FROM who
UNION ALL SELECT 0, boards.b, 't', t.player, t.best, 0 FROM boards CROSS JOIN LATERAL (
    SELECT player, best FROM scores WHERE leaderboard = boards.b ORDER BY -best, reached, player LIMIT 10) t
UNION ALL SELECT 0, boards.b, 'n', 0, 0, coalesce((SELECT players FROM leaderboards WHERE id = boards.b), 0) FROM boards
UNION ALL SELECT i, '', 'm', player, best, k + 1 FROM ahead
UNION ALL SELECT ahead.i, '', 'b', x.player, x.best, ahead.k + 1 - x.r FROM ahead CROSS JOIN LATERAL (
    SELECT s.player, s.best, row_number() OVER (ORDER BY -s.best DESC, s.reached DESC, s.player DESC) AS r FROM scores s
    WHERE s.leaderboard = ahead.b AND (-s.best, s.reached, s.player) < (-ahead.best, ahead.reached, ahead.player)
    ORDER BY -s.best DESC, s.reached DESC, s.player DESC LIMIT ahead.n) x
UNION ALL SELECT ahead.i, '', 'a', x.player, x.best, ahead.k + 1 + x.r FROM ahead CROSS JOIN LATERAL (
    SELECT s.player, s.best, row_number() OVER (ORDER BY -s.best, s.reached, s.player) AS r FROM scores s
    WHERE s.leaderboard = ahead.b AND (-s.best, s.reached, s.player) > (-ahead.best, ahead.reached, ahead.player)
    ORDER BY -s.best, s.reached, s.player LIMIT ahead.n) x
)SQL");
  // One refresh a period over every copy: the row's update is the turn.
  c.prepare("rank_turn", "UPDATE rank_refresh SET at = now() WHERE at < now() - make_interval(secs => $1::double precision / 1000) RETURNING 1");
  // The snapshot is merged, not cleared and filled: only the counts that moved are written (one
  // hash join of the new counts against the old finds them), so that the table every read looks
  // into stays a few pages of live rows instead of growing dead ones each second until a vacuum
  // (which the reads' scans of it paid for). Each leaderboard's snapshot ends in a row above
  // every possible best (scores stop at 1000), so "no row above a best" means "no snapshot" to
  // the reads.
  c.prepare("rank_fill", R"SQL(
WITH counted AS (SELECT leaderboard, best, (sum(count(*)) OVER (PARTITION BY leaderboard ORDER BY best DESC))::bigint AS at_or_above
                 FROM scores GROUP BY leaderboard, best),
fresh AS (SELECT * FROM counted UNION ALL SELECT DISTINCT leaderboard, 2147483647, 0::bigint FROM counted),
moved AS (SELECT leaderboard, best, f.at_or_above FROM fresh f FULL JOIN score_ranks r USING (leaderboard, best)
          WHERE f.at_or_above IS DISTINCT FROM r.at_or_above),
gone AS (DELETE FROM score_ranks r USING moved m WHERE m.at_or_above IS NULL AND r.leaderboard = m.leaderboard AND r.best = m.best)
INSERT INTO score_ranks (leaderboard, best, at_or_above) SELECT leaderboard, best, at_or_above FROM moved WHERE at_or_above IS NOT NULL
ON CONFLICT (leaderboard, best) DO UPDATE SET at_or_above = excluded.at_or_above)SQL");
  c.prepare("rank_players", R"SQL(
INSERT INTO leaderboards AS l (id, players) SELECT leaderboard, max(at_or_above) FROM score_ranks GROUP BY leaderboard
ON CONFLICT (id) DO UPDATE SET players = excluded.players WHERE l.players <> excluded.players)SQL");
  // Whether the planner's figures for the snapshot are far below what it holds: analysed while
  // still empty (a new database), it is planned as empty, and every read then scans it whole
  // instead of looking up one row, until autovacuum's next analyse (a minute or more).
  c.prepare("rank_stats_stale", R"SQL(
SELECT 1 FROM pg_class WHERE oid = 'score_ranks'::regclass AND (SELECT count(*) FROM score_ranks) > 2 * greatest(reltuples, 0) + 100)SQL");
  c.prepare("rate_add", R"SQL(
INSERT INTO rate_windows AS r (key, window_start, hits)
SELECT k, $1, h FROM unnest($2::text[], $3::bigint[]) AS t(k, h) ORDER BY k
ON CONFLICT (key, window_start) DO UPDATE SET hits = r.hits + excluded.hits
RETURNING key, hits)SQL");
  c.prepare("rate_forget", "DELETE FROM rate_windows WHERE window_start < $1");
}

}  // namespace pqs
