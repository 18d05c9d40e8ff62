-- The database alone taking a batch of 100 new events: the server's own statement ("events" in
-- server/schema.cpp), the batch made by SQL instead of sent as a parameter.
\set n random(1, 10000)
WITH who AS (SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'))),
added AS (INSERT INTO events (player, id, name, time, params)
          SELECT who.id, e->>0, e->>1, (e->>2)::timestamptz, e->3 FROM who, jsonb_array_elements((SELECT jsonb_agg(jsonb_build_array(md5(random()::text), 'question_answered', '2027-01-02T14:00:00.250Z', jsonb_build_object('question', k::text, 'right', 'yes'))) FROM generate_series(1, 100) k)) AS e
          ON CONFLICT DO NOTHING RETURNING 1)
SELECT (SELECT id FROM who), (SELECT count(*) FROM added);
