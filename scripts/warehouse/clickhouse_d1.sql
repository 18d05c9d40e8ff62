-- D1 retention: of the installs whose first day is followed by one in the data, the share that
-- played again the next day (UTC days), as the report counts it.
SELECT count() AS installs, sum(has(days, first + 1)) AS back, round(100 * back / installs, 1) AS d1
FROM (SELECT install, groupUniqArray(toDate(time)) AS days, min(toDate(time)) AS first FROM events GROUP BY install)
WHERE first + 1 <= (SELECT max(toDate(time)) FROM events)
