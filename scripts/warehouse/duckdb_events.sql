-- The export's lines (schema 2) as a DuckDB table: each field its type, read with read_json and
-- no cast (DISTINCT: an install exported twice counts once). Run from the repository's folder.
CREATE TABLE events AS SELECT DISTINCT * FROM read_json('build/sample-events/events/*.jsonl',
    format = 'newline_delimited',
    columns = {schema: 'UTINYINT', install: 'VARCHAR', seq: 'UBIGINT', version: 'VARCHAR', pack: 'VARCHAR',
               time: 'TIMESTAMP', ms: 'USMALLINT', name: 'VARCHAR', player: 'INTEGER', player_ref: 'VARCHAR',
               question: 'INTEGER', correct: 'BOOLEAN', hints: 'INTEGER', seconds: 'DOUBLE', shown_by: 'VARCHAR',
               how: 'VARCHAR', format: 'VARCHAR', purpose: 'VARCHAR', data: 'VARCHAR', other: 'VARCHAR'});
