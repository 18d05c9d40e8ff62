// roster.tsv as a publisher might ship it: checkRoster reads any bytes, gives one entry per line
// and passes a roster only when it keeps every rule the game relies on.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "progress/roster_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const progress::RosterCheck check = progress::checkRoster(text);

  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (!text.empty() && text.back() != '\n');
  FUZZ_REQUIRE(check.players.size() == lines);

  if (check.ok()) {
    FUZZ_REQUIRE(check.players.size() == static_cast<std::size_t>(progress::kRosterSize));
    for (std::size_t i = 0; i < check.players.size(); ++i) {
      FUZZ_REQUIRE(check.players[i].id == static_cast<int>(i) + 1);
      FUZZ_REQUIRE(progress::isPlainName(check.players[i].name));
    }
  }
  for (const progress::PackProblem& p : check.problems) FUZZ_REQUIRE(!progress::formatProblem(p).empty());
  for (const footballPlayer& p : check.players) {
    if (progress::isPlainName(p.name)) {
      FUZZ_REQUIRE(p.name.size() >= 3 && p.name.size() <= 23);
      FUZZ_REQUIRE(p.name.front() != ' ' && p.name.back() != ' ' && p.name.find("  ") == std::string::npos);
    }
  }
  return 0;
}
