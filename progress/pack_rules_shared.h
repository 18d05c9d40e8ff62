#pragma once
// What the roster's rules, the pictures' rules and the check's wording share: how a list of lines
// or ids is said, an id as written, the roster's lines, and a problem added when it has items.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "progress/roster_pack.h"

namespace progress::pack_rules {

constexpr std::size_t kListedItems = 20;
constexpr std::size_t kListedRepeats = 10;  // "id 5 appears on lines 5 and 9" lines before "and N more"

// "5, 9, 12" (the first 20, then "and N more").
inline std::string listed(const std::vector<int>& items) {
  std::string out;
  const std::size_t shown = std::min(items.size(), kListedItems);
  for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + std::to_string(items[i]);
  if (items.size() > shown) out += " and " + std::to_string(items.size() - shown) + " more";
  return out;
}

inline std::string codePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The id as written: plain digits, no sign, no leading zero, within 32 bits; else 0.
inline int plainId(std::string_view text) {
  if (text.empty() || text.front() == '0') return 0;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

inline std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = nl + 1;
  }
  // An editor's blank lines after the last entry are not entries.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

inline void addIfAny(std::vector<PackProblem>& out, int rule, std::vector<int> items, std::string detail = {},
              std::string itemsName = "lines") {
  if (!items.empty()) out.push_back({rule, std::move(detail), std::move(items), std::move(itemsName)});
}

}  // namespace progress::pack_rules
