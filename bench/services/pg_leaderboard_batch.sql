-- The database alone doing leaderboard reads as the server sends them under load: the server's
-- own statement ("boards" in server/schema.cpp) for 16 random seeded players at once (around = 2),
-- the batch that 64 connections over 4 reading connections make. Reads/s = tps x 16.
WITH q AS (SELECT r.i::int AS i, r.b, r.h, r.n::int AS n
           FROM unnest((SELECT array_agg('bench'::text) FROM generate_series(1, 16)),
             (SELECT array_agg(encode(sha256(convert_to(rpad('bench-token-' || (1 + (random() * 9999)::int), 43, 'x'), 'UTF8')), 'hex'))
              FROM generate_series(1, 16)),
             (SELECT array_agg(2) FROM generate_series(1, 16))) WITH ORDINALITY AS r(b, h, n, i)),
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
    ORDER BY -s.best, s.reached, s.player LIMIT ahead.n) x;
