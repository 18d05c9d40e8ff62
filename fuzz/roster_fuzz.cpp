// roster.tsv as a publisher might ship it: checkRoster reads any bytes, and passes a roster only
// when it keeps every rule the game relies on. It is read twice, with and without the font's
// rules (a stand-in font that draws the Basic Multilingual Plane, one em per character).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "progress/roster_pack.h"

namespace {

std::string encodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const progress::NameDrawing& drawing() {
  static const progress::NameDrawing d{
      [](char32_t c) { return c < 0x10000; },
      [](const std::string& name, int size) {
        auto points = progress::decodeUtf8(name);
        return static_cast<float>(points ? points->size() : name.size()) * static_cast<float>(size) * 0.6f;
      },
      {{"AnswerText0", 644, 34}}};
  return d;
}

void check(std::string_view text, const progress::NameDrawing* font) {
  const progress::RosterCheck check = progress::checkRoster(text, font);
  FUZZ_REQUIRE(check.players.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  if (check.ok()) {
    FUZZ_REQUIRE(check.players.size() == static_cast<std::size_t>(progress::kRosterSize));
    for (std::size_t i = 0; i < check.players.size(); ++i) {
      const footballPlayer& p = check.players[i];
      FUZZ_REQUIRE(p.id == static_cast<int>(i) + 1);
      const auto points = progress::decodeUtf8(p.name);
      FUZZ_REQUIRE(points && !points->empty());
      for (char32_t c : *points) FUZZ_REQUIRE(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
      // The publisher's ref, when there is one, is text the analytics can carry.
      const auto ref = progress::decodeUtf8(p.ref);
      FUZZ_REQUIRE(ref && p.ref.size() <= 64);
      for (char32_t c : *ref) FUZZ_REQUIRE(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
      if (font)
        for (char32_t c : *points) FUZZ_REQUIRE(font->draws(c));
    }
  }
  for (const auto& p : check.problems) FUZZ_REQUIRE(!progress::formatProblem(p).empty());
  for (const auto& w : check.warnings) FUZZ_REQUIRE(!progress::formatProblem(w).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(text, nullptr);
  check(text, &drawing());

  // Strict UTF-8 decodes to code points that encode back to the same bytes.
  if (const auto points = progress::decodeUtf8(text)) {
    FUZZ_REQUIRE(encodeUtf8(*points) == text);
    for (char32_t c : *points) FUZZ_REQUIRE(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
    if (progress::hasDesignedForm(text)) FUZZ_REQUIRE(points->size() >= 3 && points->size() <= 23);
  }
  return 0;
}
