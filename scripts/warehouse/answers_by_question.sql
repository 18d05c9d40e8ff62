-- The first ten questions: how often each was answered, and the share answered right. The same
-- text runs in ClickHouse and in DuckDB.
SELECT question, count(*) AS answers, round(100 * sum(CASE WHEN correct THEN 1 ELSE 0 END) / count(*), 1) AS right_percent
FROM events WHERE name = 'question_answered' AND question <= 10
GROUP BY question ORDER BY question
