-- D1 retention: of the installs whose first day is followed by one in the data, the share that
-- played again the next day (UTC days), as the report counts it.
WITH per AS (SELECT install, list(DISTINCT date_trunc('day', time)) AS days, min(date_trunc('day', time)) AS first
             FROM events GROUP BY install)
SELECT count(*) AS installs, sum(CASE WHEN list_contains(days, first + INTERVAL 1 DAY) THEN 1 ELSE 0 END) AS back,
       round(100 * back / installs, 1) AS d1
FROM per WHERE first + INTERVAL 1 DAY <= (SELECT max(date_trunc('day', time)) FROM events)
