// What one durable write of the progress store costs, beside a bare SQLite autocommit write of
// one row to a file in the same folder (so on the same disk). Our store runs WAL with
// synchronous=FULL; the bare writes run once in SQLite's default journal (rollback, DELETE,
// synchronous=FULL) and once in our WAL+FULL, so the figure shows what our wrapper adds and
// what the journal choice buys. Time is wall time (the fsyncs), CPU time is the process's own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/sqlite/sqlite_store.h"

namespace {
namespace fs = std::filesystem;

// Next to where the tests and the game keep their files: the same disk for every variant.
struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("pq-bench-" + std::to_string(::getpid()));
  BenchDir() { fs::create_directories(path); }
  ~BenchDir() { fs::remove_all(path); }
};

void BM_StoreWriteInt(benchmark::State& state) {
  BenchDir dir;
  {
    auto store = platform_sqlite::SqliteStore::open(dir.path / "progress.db");
    int i = 0;
    for (auto _ : state) store->setInt("GAMECHECKPOINT", ++i);
  }
}
BENCHMARK(BM_StoreWriteInt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string what = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(std::string(sql) + ": " + what);
  }
}

// state.range(0): 0 SQLite's defaults (rollback journal), 1 WAL with synchronous=FULL.
void BM_BareSqliteAutocommitWrite(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open((dir.path / "bare.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
  if (state.range(0) == 1) {
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=FULL");
  }
  exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, tval TEXT)");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, ival, tval) VALUES('GAMECHECKPOINT', ?1, NULL)", -1, &st,
                     nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, ++i);
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetLabel(state.range(0) == 1 ? "WAL, synchronous=FULL" : "defaults: DELETE journal, synchronous=FULL");
}
BENCHMARK(BM_BareSqliteAutocommitWrite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
