// The work of one question on screen: its four answer choices from the whole order.
#include <benchmark/benchmark.h>

#include <fstream>

#include "build_settings.h"
#include "progress/utility_engine.h"
#include "testing/fakes.h"

namespace {

class PackResources final : public core::Resources {
 public:
  core::Sprite loadSprite(const std::string& n) override { return {n}; }
  core::Clip loadClip(const std::string& n) override { return {n}; }
  std::string contentDir() const override { return build_settings::contentDir; }
};

void BM_GetAnswers(benchmark::State& state) {
  testing_support::MemoryStore store;
  core::StdRandom random(1);
  PackResources resources;
  testing_support::PlatformScope scope({.store = &store, .random = &random, .resources = &resources});
  testing_support::FakeObject holder("GameSystems");
  utilityEngine& engine = holder.add<utilityEngine>();
  int rank = 0;
  for (auto _ : state) {
    auto answers = engine.getAnswers(engine.getPlayer(rank));
    benchmark::DoNotOptimize(answers);
    rank = (rank + 1) % 1000;
  }
}
BENCHMARK(BM_GetAnswers)->Unit(benchmark::kMicrosecond);

}  // namespace
