-- The database alone doing a score report: the server's own statement ("score" in
-- server/schema.cpp) raising a random seeded player's best by one on "race2" (the next score
-- read by a subquery, which the server knows from the request).
\set n random(1, 10000)
WITH who AS (SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'))),
cur AS (SELECT s.best, (extract(epoch FROM clock_timestamp() - s.reached) * 1000)::bigint AS since
        FROM scores s, who WHERE s.player = who.id AND s.leaderboard = 'race2'),
raised AS (UPDATE scores s SET best = (SELECT best + 1 FROM scores WHERE player = :n AND leaderboard = 'race2'), reached = clock_timestamp() FROM who
           WHERE s.player = who.id AND s.leaderboard = 'race2' AND s.best = (SELECT best + 1 FROM scores WHERE player = :n AND leaderboard = 'race2') - 1
             AND s.reached <= clock_timestamp() - make_interval(secs => 0::double precision / 1000) RETURNING s.best),
first AS (INSERT INTO scores (player, leaderboard, best, reached) SELECT id, 'race2', 1, clock_timestamp() FROM who
          WHERE (SELECT best + 1 FROM scores WHERE player = :n AND leaderboard = 'race2') = 1 AND NOT EXISTS (SELECT 1 FROM cur) ON CONFLICT DO NOTHING RETURNING best)
SELECT (SELECT id FROM who), (SELECT best FROM cur), (SELECT since FROM cur),
       EXISTS (SELECT 1 FROM raised) OR EXISTS (SELECT 1 FROM first);
