// Runs SQL files against a DuckDB database (in-process, from npm's @duckdb/node-api) and prints
// each statement's rows as tab-separated lines, as clickhouse-client does.
//   node scripts/warehouse/duckdb.mjs DATABASE FILE.sql...
import { readFileSync } from 'node:fs';
import { DuckDBInstance } from '@duckdb/node-api';

const [database, ...files] = process.argv.slice(2);
if (!database || files.length === 0) {
  console.error('usage: node scripts/warehouse/duckdb.mjs DATABASE FILE.sql...');
  process.exit(2);
}
const instance = await DuckDBInstance.create(database);
const connection = await instance.connect();
for (const file of files) {
  const reader = await connection.runAndReadAll(readFileSync(file, 'utf8'));
  for (const row of reader.getRows()) console.log(row.map((v) => (v === null ? '\\N' : String(v))).join('\t'));
}
