// A compiled catalogue (locale/<code>.mo) as a player's disk or a site may hand it over: cut
// short, overwritten, made by another tool. MoCatalogue::parse either reads it or says what is
// wrong with a CatalogueError, never reading past the bytes; a catalogue it read answers every
// lookup, and its plural rule picks one of its forms for any number. The same bytes are tried as
// a Plural-Forms header too.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_require.h"
#include "localization/mo_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);  // its own copy: reads past it are seen
  try {
    const localization::MoCatalogue c = localization::MoCatalogue::parse(bytes);
    const int forms = c.plural().count();
    FUZZ_REQUIRE(forms >= 1);
    for (std::uint64_t n : {0ull, 1ull, 2ull, 5ull, 11ull, 21ull, 101ull, 1000000ull, ~0ull}) {
      const int form = c.plural().formFor(n);
      FUZZ_REQUIRE(form >= 0 && form < forms);
      (void)c.findPlural("lbofplayers", "of %1 player", n);
    }
    (void)c.find("yes", "YES");
    (void)c.find("", "");
  } catch (const localization::CatalogueError&) {
  }
  try {
    const localization::PluralRule rule = localization::PluralRule::parse(bytes);
    for (std::uint64_t n : {0ull, 1ull, 7ull, ~0ull}) FUZZ_REQUIRE(rule.formFor(n) >= 0 && rule.formFor(n) < rule.count());
  } catch (const localization::CatalogueError&) {
  }
  return 0;
}
