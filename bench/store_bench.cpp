// What a durable write of the progress store costs (each is its own synced transaction).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sqlite/sqlite_store.h"

namespace {

void BM_StoreWriteInt(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("pq-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    auto store = platform_sqlite::SqliteStore::open(dir / "progress.db");
    int i = 0;
    for (auto _ : state) store->setInt("GAMECHECKPOINT", ++i);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWriteInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
