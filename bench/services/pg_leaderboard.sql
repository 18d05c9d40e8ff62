-- The database alone doing a leaderboard read: the token's lookup, the top, the count, the
-- player's rank and neighbours (the server's statements, server/schema.cpp).
\set n random(1, 10000)
SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'));
SELECT player, best FROM scores WHERE leaderboard = 'bench' ORDER BY -best, reached, player LIMIT 10;
SELECT players FROM leaderboards WHERE id = 'bench';
WITH me AS (SELECT best, reached, player FROM scores WHERE player = :n AND leaderboard = 'bench'),
ahead AS (SELECT count(*) AS n FROM scores s, me
          WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player)),
before AS (SELECT s.player, s.best, -row_number() OVER (ORDER BY -s.best DESC, s.reached DESC, s.player DESC) AS pos
           FROM scores s, me WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) < (-me.best, me.reached, me.player)
           ORDER BY -s.best DESC, s.reached DESC, s.player DESC LIMIT 2),
after AS (SELECT s.player, s.best, row_number() OVER (ORDER BY -s.best, s.reached, s.player) AS pos
          FROM scores s, me WHERE s.leaderboard = 'bench' AND (-s.best, s.reached, s.player) > (-me.best, me.reached, me.player)
          ORDER BY -s.best, s.reached, s.player LIMIT 2)
SELECT me.player, me.best, ahead.n + 1 AS rank FROM me, ahead
UNION ALL SELECT player, best, (SELECT n FROM ahead) + 1 + pos FROM before
UNION ALL SELECT player, best, (SELECT n FROM ahead) + 1 + pos FROM after;
