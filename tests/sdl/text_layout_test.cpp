#include "platform/sdl/text_layout.h"

#include <gtest/gtest.h>

namespace {

using platform_sdl::wrapText;
using Lines = std::vector<std::string>;

// Every character (code point) 10 px wide.
int tenPerCharacter(const std::string& s) {
  int n = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so "Ş", two bytes long, adds one:
  // "ŞÜĞİ" measures 40, not 80.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n * 10;
}

struct WrapCase {
  const char* text;
  int width;
  Lines expected;
};

TEST(WrapText, BreaksAtSpacesNewlinesAndInsideWordsTooLongForALine) {
  // A line as wide as the limit still fits: "Hello world" measures 110, so it stays whole at 110
  // and breaks at 100. Width 0 means no wrapping.
  const WrapCase cases[] = {
      {"", 100, {}},
      {"Hello", 100, {"Hello"}},
      {"Hello world", 110, {"Hello world"}},
      {"Hello world", 100, {"Hello", "world"}},
      {"Arda Deniz Yilmazer", 90, {"Arda", "Deniz", "Yilmazer"}},
      {"ab cd ef gh", 50, {"ab cd", "ef gh"}},
      {"one\ntwo three", 1000, {"one", "two three"}},
      {"top\n\nbottom", 1000, {"top", "", "bottom"}},
      {"  spaced   out  ", 1000, {"spaced out"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"go abcdefgh x", 40, {"go", "abcd", "efgh", "x"}},
      {"ŞÜĞİÖÇşüğ", 40, {"ŞÜĞİ", "ÖÇşü", "ğ"}},
      {"a b", 5, {"a", "b"}},
      {"no wrap at all", 0, {"no wrap at all"}},
      {"1 / 1000", 80, {"1 / 1000"}},
  };
  for (const WrapCase& c : cases)
    EXPECT_EQ(wrapText(c.text, c.width, tenPerCharacter), c.expected) << '"' << c.text << "\" at " << c.width;
}

TEST(WrapText, NoLineIsWiderThanTheWidthUnlessOneCharacterIs) {
  const std::string text = "Pitch Quiz asks a thousand questions, each with four names to choose from";
  // At 35 a line holds three characters, since a fourth would make 40.
  for (int width : {10, 35, 60, 95, 200, 333}) {
    for (const std::string& line : wrapText(text, width, tenPerCharacter)) {
      EXPECT_FALSE(line.empty());
      EXPECT_LE(tenPerCharacter(line), std::max(width, 10)) << line << " at " << width;
    }
  }
}

}  // namespace
