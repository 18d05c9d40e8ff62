-- The database alone taking a batch of 100 new events in one multi-row insert, as the server
-- sends it (a jsonb list expanded by jsonb_array_elements), made here by SQL.
\set n random(1, 10000)
SELECT id FROM players WHERE token_hash = sha256(convert_to(rpad('bench-token-' || :n, 43, 'x'), 'UTF8'));
INSERT INTO events (player, id, name, time, params)
SELECT :n, e->>0, e->>1, (e->>2)::timestamptz, e->3
FROM jsonb_array_elements((SELECT jsonb_agg(jsonb_build_array(md5(random()::text), 'question_answered', '2027-01-02T14:00:00.250Z',
                                      jsonb_build_object('question', k::text, 'right', 'yes'))) FROM generate_series(1, 100) k)) AS e
ON CONFLICT DO NOTHING;
