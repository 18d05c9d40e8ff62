// The question order's costs: rebuilding the list from a stored order at every launch, making a
// new order after a win, and the four answer choices of one question on screen.
#include <benchmark/benchmark.h>

#include "build_settings.h"
#include "progress/utility_engine.h"
#include "tests/support/fakes.h"

namespace {

// A utilityEngine on the demo roster, with an in-memory store and a seeded random source.
struct OrderFixture {
  testing_support::MemoryStore store;
  core::StdRandom random{1};
  testing_support::FakeResources resources{build_settings::contentDir};
  testing_support::PlatformScope scope{{.store = &store, .random = &random, .resources = &resources}};
  testing_support::FakeObject holder{"GameSystems"};
  utilityEngine& engine = holder.add<utilityEngine>();
};

void BM_LoadSystemStoredOrder(benchmark::State& state) {
  OrderFixture f;
  for (auto _ : state) {
    f.engine.LOAD_SYSTEM();
    benchmark::DoNotOptimize(f.engine.playerShuffList.data());
  }
}
BENCHMARK(BM_LoadSystemStoredOrder)->Unit(benchmark::kMicrosecond);

// What a win costs the order: the stored one is emptied, so LOAD_SYSTEM makes, stores and loads
// a new one (997 draws and a 3889-character text).
void BM_LoadSystemNewOrder(benchmark::State& state) {
  OrderFixture f;
  for (auto _ : state) {
    f.store.texts.erase(progress::keys::order);
    f.engine.LOAD_SYSTEM();
    benchmark::DoNotOptimize(f.engine.playerShuffList.data());
  }
}
BENCHMARK(BM_LoadSystemNewOrder)->Unit(benchmark::kMicrosecond);

void BM_GetAnswers(benchmark::State& state) {
  OrderFixture f;
  int rank = 0;
  for (auto _ : state) {
    auto answers = f.engine.getAnswers(f.engine.getPlayer(rank));
    benchmark::DoNotOptimize(answers);
    rank = (rank + 1) % 1000;
  }
}
BENCHMARK(BM_GetAnswers)->Unit(benchmark::kMicrosecond);

// parseOrder alone, on a complete order: the text part of a launch.
void BM_ParseOrder(benchmark::State& state) {
  OrderFixture f;
  const std::string qq = utilityEngine::getQQ();
  for (auto _ : state) benchmark::DoNotOptimize(utilityEngine::parseOrder(qq));
}
BENCHMARK(BM_ParseOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
