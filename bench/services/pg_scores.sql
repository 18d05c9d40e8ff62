-- The database alone doing a score report: the token's lookup, then the transaction that reads
-- the best under a lock and raises it by one (on "race2", so the server's run is untouched).
\set n random(1, 10000)
SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'));
BEGIN;
SELECT best FROM scores WHERE player = :n AND leaderboard = 'race2' FOR UPDATE;
UPDATE scores SET best = best + 1, reached = clock_timestamp() WHERE player = :n AND leaderboard = 'race2';
COMMIT;
