// The cost of a text lookup as the binders make it, for a key the tables hold and for one they lack.
#include <benchmark/benchmark.h>

#include "localization/language_manager.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"

namespace {

void BM_GetText(benchmark::State& state) {
  testing_support::FakeDevice device;
  device.language = static_cast<int>(state.range(0));
  testing_support::PlatformScope scope({.device = &device});
  testing_support::FakeObject holder("TextManager");
  languageManager& texts = holder.add<languageManager>();
  for (auto _ : state) benchmark::DoNotOptimize(texts.GetText("ratetext"));
}
BENCHMARK(BM_GetText)->Arg(kLanguageEnglish)->Arg(kLanguageTurkish);

void BM_GetTextMissingKey(benchmark::State& state) {
  testing_support::FakeDevice device;
  testing_support::PlatformScope scope({.device = &device});
  testing_support::FakeObject holder("TextManager");
  languageManager& texts = holder.add<languageManager>();
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(texts.GetText("competition"));
    } catch (const localization::KeyNotFound&) {
    }
  }
}
BENCHMARK(BM_GetTextMissingKey);

}  // namespace
