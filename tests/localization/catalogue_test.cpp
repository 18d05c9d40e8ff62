// The compiled catalogues: our .mo reader on good, damaged and cut-short files, the plural rules
// the catalogues name, and what a language whose catalogue is missing or damaged speaks (English,
// said once in the log, never a crash).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "localization/catalogues.h"
#include "localization/mo_catalogue.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"

namespace {

using localization::CatalogueError;
using localization::MoCatalogue;
using localization::PluralRule;

void putWord(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}

// A little-endian .mo as msgfmt lays it out: header, the two tables, then the strings, each
// ended by a NUL. Sources "ctx\4id" (a context) and "one\0other" (a plural) are written as given.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto n = static_cast<std::uint32_t>(entries.size());
  std::string head, tables, strings;
  const std::uint32_t stringsAt = 28 + 16 * n;
  std::string originals, translations;
  for (const auto& [from, to] : entries) {
    putWord(originals, static_cast<std::uint32_t>(from.size()));
    putWord(originals, stringsAt + static_cast<std::uint32_t>(strings.size()));
    strings += from + '\0';
  }
  for (const auto& [from, to] : entries) {
    putWord(translations, static_cast<std::uint32_t>(to.size()));
    putWord(translations, stringsAt + static_cast<std::uint32_t>(strings.size()));
    strings += to + '\0';
  }
  for (std::uint32_t v : {0x950412deu, 0u, n, 28u, 28u + 8 * n, 0u, 0u}) putWord(head, v);
  return head + originals + translations + strings;
}

std::string header(const std::string& pluralForms) {
  return "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + pluralForms + "\n";
}

const std::vector<std::pair<std::string, std::string>> kSpanish = {
    {"", header("nplurals=2; plural=(n != 1);")},
    {std::string("yes\4YES"), "SÍ"},
    {std::string("lbofplayers\4of %1 player\0of %1 players", 39), std::string("de %1 jugador\0de %1 jugadores", 30)},
    {std::string("untranslated\4LEFT"), ""},
};

TEST(MoCatalogue, ReadsContextsPluralsAndLeavesAnEmptyTranslationToTheSource) {
  const MoCatalogue c = MoCatalogue::parse(moFile(kSpanish));
  ASSERT_NE(c.find("yes", "YES"), nullptr);
  EXPECT_EQ(*c.find("yes", "YES"), "SÍ");
  EXPECT_EQ(c.find("", "YES"), nullptr) << "a context is part of the key";
  EXPECT_EQ(c.find("no", "YES"), nullptr);
  EXPECT_EQ(c.find("untranslated", "LEFT"), nullptr);
  EXPECT_EQ(*c.findPlural("lbofplayers", "of %1 player", 1), "de %1 jugador");
  EXPECT_EQ(*c.findPlural("lbofplayers", "of %1 player", 0), "de %1 jugadores");
  EXPECT_EQ(*c.findPlural("lbofplayers", "of %1 player", 2), "de %1 jugadores");
}

// Every way a file can be wrong is a clear message, and nothing is read past the end: cut short
// at every length, a table or a string that points past the end, a wrong magic number, a plural
// rule that cannot be read. (Under the sanitizer build, a read past the end would fail the run.)
TEST(MoCatalogue, ADamagedOrCutShortFileIsAClearErrorNeverARead) {
  const std::string good = moFile(kSpanish);
  ASSERT_NO_THROW(MoCatalogue::parse(good));
  for (std::size_t length = 0; length < good.size(); ++length) {
    try {
      MoCatalogue::parse(good.substr(0, length));
      ADD_FAILURE() << "cut at " << length << " was read";
    } catch (const CatalogueError& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.find("cut short") != std::string::npos || what.find("shorter than") != std::string::npos)
          << length << ": " << what;
    }
  }
  std::string hugeCount = good;
  hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = '\xff';
  std::string stringPastEnd = good;
  stringPastEnd[28 + 4 + 3] = '\x7f';  // the first source text's offset, far past the end
  std::string badRule = moFile({{"", header("nplurals=2; plural=(n != 1;")}});
  const std::pair<std::string, const char*> cases[] = {
      {"not a catalogue at all, but long enough to hold a header", "no .mo magic number"},
      {hugeCount, "the table of source texts (4294967295 entries at byte 28) runs past the end"},
      {stringPastEnd, "source text 1"},
      {badRule, "the plural rule \"(n != 1\" cannot be read: ')' expected"},
      {moFile({{"", header("plural=(n != 1);")}}), "names no nplurals"},
  };
  for (const auto& [bytes, says] : cases) {
    try {
      MoCatalogue::parse(bytes);
      ADD_FAILURE() << says << ": was read";
    } catch (const CatalogueError& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST(PluralRule, TheCataloguesRulesPickTheirForms) {
  struct Case {
    const char* forms;
    std::vector<std::pair<std::uint64_t, int>> picks;
  };
  const Case cases[] = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},  // English, Spanish, Turkish
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {5, 0}}},
      // Three forms, C's precedence and a nested choice: 1; 2-4 and 22-24 but not 12-14; the rest.
      {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {14, 2}, {22, 1}, {25, 2}, {0, 2}, {101, 2}}},
      {"nplurals=2; plural=!(n > 1 + 1 * 2);", {{3, 1}, {4, 0}}},  // * before +, + before >
      {"nplurals=2; plural=n % 0;", {{7, 0}}},                       // no division by zero
      {"nplurals=2; plural=n;", {{1, 1}, {2, 0}}},                   // past the forms: the first
  };
  for (const Case& c : cases) {
    const PluralRule rule = PluralRule::parse(c.forms);
    for (const auto& [n, form] : c.picks) EXPECT_EQ(rule.formFor(n), form) << c.forms << " n=" << n;
  }
  for (const char* wrong : {"nplurals=2; plural=n $ 1;", "nplurals=two; plural=n;", "nplurals=2;", "nplurals=2; plural=(n;",
                            "nplurals=2; plural=n ? 1;", "nplurals=2; plural=;"})
    EXPECT_THROW(PluralRule::parse(wrong), CatalogueError) << wrong;
}

class CatalogueShelfTest : public ::testing::Test {
 protected:
  testing_support::FakeDevice device_;
  testing_support::PlatformScope scope_{core::Platform{.device = &device_}};
  testing_support::TraceRecorder trace_;
  // One of its own for each test program (ctest runs the tests of this fixture at once, each in a
  // process of its own, and each makes and removes its folder).
  std::filesystem::path folder_ =
      std::filesystem::path(::testing::TempDir()) / ("catalogue_shelf-" + std::to_string(::getpid()));

  const std::string built_ = localization::catalogueFolder();  // the build tree's

  CatalogueShelfTest() {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~CatalogueShelfTest() override {
    localization::setCatalogueFolder(built_);
    std::filesystem::remove_all(folder_);
  }
  void write(const std::string& name, const std::string& bytes) { std::ofstream(folder_ / name, std::ios::binary) << bytes; }
};

// The build's own catalogues, through the lookups the screens use: the forms of a shown number in
// each language, and a text a catalogue lacks left in English.
TEST_F(CatalogueShelfTest, TheBuiltCataloguesGiveEachLanguagesPluralForms) {
  const std::vector<std::pair<std::string, std::vector<const char*>>> cases = {
      {"en", {"of 0 players", "of 1 player", "of 2 players"}},
      {"tr", {"0 oyuncu içinde", "1 oyuncu içinde", "2 oyuncu içinde"}},
      {"es", {"de 0 jugadores", "de 1 jugador", "de 2 jugadores"}},
  };
  for (const auto& [language, forms] : cases)
    for (std::uint64_t n = 0; n < 3; ++n)
      EXPECT_EQ(localization::withNumber(localization::translatePlural(language, "lbofplayers", "of %1 player", "of %1 players", n), n),
                forms[n])
          << language << " " << n;
  EXPECT_EQ(localization::translate("es", "nosuchkey", "KEPT"), "KEPT");
  EXPECT_EQ(localization::translate("fr", "yes", "YES"), "YES") << "an unlisted language is English";
}

TEST_F(CatalogueShelfTest, AMissingOrDamagedCatalogueIsSaidOnceAndItsLanguageSpeaksEnglish) {
  localization::setCatalogueFolder(folder_.string());
  write("es.mo", moFile(kSpanish).substr(0, 60));  // cut short; tr.mo is missing
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(localization::translate("es", "yes", "YES"), "YES");
    EXPECT_EQ(localization::translate("tr", "yes", "YES"), "YES");
  }
  const std::vector<std::string> logs = trace_.logs();
  ASSERT_EQ(logs.size(), 2u) << "each said once";
  EXPECT_NE(logs[0].find("the es catalogue " + (folder_ / "es.mo").string() + " is damaged:"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("cut short; its texts are shown in English"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("the tr catalogue " + (folder_ / "tr.mo").string() + " is missing"), std::string::npos) << logs[1];

  // Mended, it is read afresh once the catalogues are forgotten (as a new start reads them).
  write("es.mo", moFile(kSpanish));
  localization::forgetCatalogues();
  EXPECT_EQ(localization::translate("es", "yes", "YES"), "SÍ");
}

}  // namespace
