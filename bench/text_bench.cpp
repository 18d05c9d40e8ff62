// The cost of a text lookup as the binders make it, for a key the table holds (in English and from
// two catalogues) and for one it lacks.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "localization/catalogues.h"
#include "localization/language_manager.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"

namespace {

const char* const kLanguages[] = {"en", "tr", "es"};

void BM_GetText(benchmark::State& state) {
  // The catalogues the build compiled, in build/locale (this program is in build/bench).
  localization::setCatalogueFolder(
      (std::filesystem::path(localization::catalogueFolder()).parent_path().parent_path() / "locale").string());
  testing_support::FakeDevice device;
  device.language = kLanguages[state.range(0)];
  state.SetLabel(device.language);
  testing_support::PlatformScope scope({.device = &device});
  testing_support::FakeObject holder("TextManager");
  languageManager& texts = holder.add<languageManager>();
  for (auto _ : state) benchmark::DoNotOptimize(texts.GetText("ratetext"));
}
BENCHMARK(BM_GetText)->Arg(0)->Arg(1)->Arg(2);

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
