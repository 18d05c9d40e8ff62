// A stored question order, as GAMEQQ_999 may hold it after anything (a hand edit, another build,
// a damaged store): parseOrder reads it, and LOAD_SYSTEM keeps it only when it names every roster
// position once; anything else is replaced by a new banded order. Either way the quiz gets 1000
// entries and four different answers for every question.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "progress/utility_engine.h"
#include "tests/support/fakes.h"

namespace {

struct World {
  testing_support::MemoryStore store;
  core::StdRandom random{1};
  testing_support::FakeResources resources{fuzz_support::rosterDir().str()};
  testing_support::PlatformScope scope{{.store = &store, .random = &random, .resources = &resources}};
  testing_support::FakeObject holder{"GameSystems"};
  utilityEngine& engine = holder.add<utilityEngine>();
};

World& world() {
  static World w;
  return w;
}

bool withinLimits(const std::vector<std::int32_t>& order) {
  return order.size() == static_cast<std::size_t>(progress::kRosterSize) &&
         std::all_of(order.begin(), order.end(), [](std::int32_t p) { return p >= 0 && p < progress::kRosterSize; });
}

bool isPermutation(const std::vector<std::int32_t>& order) {
  if (!withinLimits(order)) return false;
  std::vector<bool> seen(order.size());
  for (std::int32_t p : order) {
    if (seen[p]) return false;
    seen[p] = true;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::int32_t> parsed = utilityEngine::parseOrder(text);
  // One piece per separator, and one more.
  FUZZ_REQUIRE(parsed.size() == static_cast<std::size_t>(std::count(text.begin(), text.end(), '-')) + 1);

  World& w = world();
  w.store.texts[progress::keys::order] = text;
  w.engine.LOAD_SYSTEM();
  const std::string& stored = w.store.texts[progress::keys::order];
  const auto& list = w.engine.playerShuffList;
  FUZZ_REQUIRE(list.size() == static_cast<std::size_t>(progress::kRosterSize));

  if (isPermutation(parsed)) {
    FUZZ_REQUIRE(stored == text);
    for (std::size_t rank = 0; rank < list.size(); ++rank) FUZZ_REQUIRE(list[rank] == &w.engine.playerList[parsed[rank]]);
  } else {
    // Replaced by a new order that keeps the bands.
    const std::vector<std::int32_t> made = utilityEngine::parseOrder(stored);
    FUZZ_REQUIRE(stored != text && isPermutation(made));
    for (std::size_t rank = 0; rank < made.size(); ++rank) {
      const int band = rank < 300 ? 0 : rank < 600 ? 1 : 2;
      FUZZ_REQUIRE(band == (made[rank] < 300 ? 0 : made[rank] < 600 ? 1 : 2));
    }
  }

  // The question this input lands on gets four different answers, the right one among them.
  const footballPlayer& asked = w.engine.getPlayer(static_cast<int>(size % list.size()));
  const auto answers = w.engine.getAnswers(asked);
  FUZZ_REQUIRE(answers.size() == 4);
  for (std::size_t i = 0; i < answers.size(); ++i)
    for (std::size_t j = i + 1; j < answers.size(); ++j) FUZZ_REQUIRE(answers[i]->id != answers[j]->id);
  FUZZ_REQUIRE(std::count(answers.begin(), answers.end(), &asked) == 1);
  return 0;
}
