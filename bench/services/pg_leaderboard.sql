-- The database alone doing a leaderboard read: the server's own statement ("board" in
-- server/schema.cpp) for a random seeded player, around = 2.
\set n random(1, 10000)
WITH who AS (SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'))),
me AS (SELECT s.best, s.reached, s.player FROM scores s, who WHERE s.player = who.id AND s.leaderboard = 'bench'),
ahead AS (SELECT coalesce(
    (SELECT r.at_or_above FROM score_ranks r WHERE r.leaderboard = 'bench' AND r.best > me.best ORDER BY r.best LIMIT 1)
    + (SELECT count(*) FROM scores s WHERE s.leaderboard = 'bench' AND -s.best = -me.best
       AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player)),
    (SELECT count(*) FROM scores s
     WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player))) AS n FROM me)
SELECT 'w', id, 0, 0 FROM who
UNION ALL (SELECT 't', player, best, 0 FROM scores WHERE leaderboard = 'bench' ORDER BY -best, reached, player LIMIT 10)
UNION ALL SELECT 'n', 0, 0, players FROM leaderboards WHERE id = 'bench'
UNION ALL SELECT 'm', me.player, me.best, ahead.n + 1 FROM me, ahead
UNION ALL SELECT 'b', b.player, b.best, ahead.n + 1 - b.k FROM me, ahead, LATERAL (
    SELECT s.player, s.best, row_number() OVER (ORDER BY -s.best DESC, s.reached DESC, s.player DESC) AS k FROM scores s
    WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player)
    ORDER BY -s.best DESC, s.reached DESC, s.player DESC LIMIT 2) b
UNION ALL SELECT 'a', a.player, a.best, ahead.n + 1 + a.k FROM me, ahead, LATERAL (
    SELECT s.player, s.best, row_number() OVER (ORDER BY -s.best, s.reached, s.player) AS k FROM scores s
    WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) > (-me.best, me.reached, me.player)
    ORDER BY -s.best, s.reached, s.player LIMIT 2) a;
