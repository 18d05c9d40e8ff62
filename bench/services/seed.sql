-- The bench's players: 10,000 tokens "bench-token-<n>" padded to 43 characters (the server
-- checks only the form and the hash), with bests on the "bench" leaderboard spread over 1..1000.
INSERT INTO players (token_hash, install)
SELECT sha256(convert_to(rpad('bench-token-' || n, 43, 'x'), 'UTF8')), 'bench-' || n FROM generate_series(1, 10000) n;
INSERT INTO scores (player, leaderboard, best, reached)
SELECT id, 'bench', 1 + (hashint4(id::int) & 1023) % 1000, now() - (id || ' s')::interval FROM players;
-- (the server's once-a-second snapshot may have made a row already)
INSERT INTO leaderboards VALUES ('bench', 10000) ON CONFLICT (id) DO UPDATE SET players = excluded.players;
VACUUM ANALYZE;
-- "race" and "race2": every player at 0, so each report of the bench raises a best by one (the
-- server's run on race, the database alone on race2).
INSERT INTO scores (player, leaderboard, best, reached) SELECT id, 'race', 0, now() - interval '1 day' FROM players;
INSERT INTO scores (player, leaderboard, best, reached) SELECT id, 'race2', 0, now() - interval '1 day' FROM players;
INSERT INTO leaderboards VALUES ('race', 10000), ('race2', 10000) ON CONFLICT (id) DO UPDATE SET players = excluded.players;
VACUUM ANALYZE;
