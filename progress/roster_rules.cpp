// The roster's rules: roster.tsv's lines, ids and names (valid UTF-8, no control characters, drawn
// by the font, fitting their button, of the designed form), and how a roster written as something
// else (CSV, a header line) is said. The pictures' rules are picture_rules.cpp.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "core/content_file.h"
#include "progress/pack_rules_shared.h"
#include "progress/roster_pack.h"

namespace progress {
using namespace pack_rules;

namespace {

constexpr std::size_t kMaxRef = 64;  // bytes; the pack builder keeps to it (progress/roster_import.h)

// Letters of the scripts the font draws left to right without joining: Latin, Greek, Cyrillic,
// Armenian, Georgian (Unicode categories Lu, Ll, Lt, Lo in those blocks).
bool isLetter(char32_t c) {
  struct Range {
    char32_t from, to;
  };
  static constexpr Range kLetters[] = {
      {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F}, {0x0370, 0x0373},
      {0x0376, 0x0377}, {0x037B, 0x037D}, {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C},
      {0x038E, 0x03A1}, {0x03A3, 0x03F5}, {0x03F7, 0x03FF}, {0x0400, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556},
      {0x0560, 0x0588}, {0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD}, {0x10D0, 0x10FA}, {0x10FD, 0x10FF},
      {0x1C90, 0x1CBA}, {0x1CBD, 0x1CBF}, {0x1E00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D},
      {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4},
      {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB},
      {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC},
  };
  for (const Range& r : kLetters)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

bool isWordMark(char32_t c) { return c == '.' || c == '-' || c == '\'' || c == U'\u2019'; }

bool designedForm(const std::u32string& name) {
  if (name.size() < 3 || name.size() > 23) return false;
  int words = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t space = std::min(name.find(U' ', start), name.size());
    const std::u32string_view word = std::u32string_view(name).substr(start, space - start);
    // An empty word means a leading, trailing or doubled space.
    if (std::none_of(word.begin(), word.end(), isLetter)) return false;
    if (!std::all_of(word.begin(), word.end(), [](char32_t c) { return isLetter(c) || isWordMark(c); })) return false;
    ++words;
    start = space + 1;
  }
  return words <= 4;
}

// Rule 3 said plainly: which ids no line has, and which several lines have.
void describeIds(const std::vector<footballPlayer>& players, std::vector<PackProblem>& out) {
  std::map<int, std::vector<int>> linesOf;
  for (std::size_t i = 0; i < players.size(); ++i)
    if (players[i].id >= 1 && players[i].id <= kRosterSize) linesOf[players[i].id].push_back(static_cast<int>(i) + 1);
  std::vector<int> missing;
  for (int id = 1; id <= kRosterSize; ++id)
    if (!linesOf.count(id)) missing.push_back(id);
  if (missing.size() == 1)
    out.push_back({rule::lineIds, "id " + std::to_string(missing.front()) + " is missing", {}});
  else if (!missing.empty())
    out.push_back({rule::lineIds, "ids " + listed(missing) + " are missing", {}});

  std::size_t repeats = 0;
  for (const auto& [id, lines] : linesOf) {
    if (lines.size() < 2) continue;
    if (++repeats > kListedRepeats) continue;
    std::string where;
    for (std::size_t i = 0; i < lines.size(); ++i)
      where += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    out.push_back({rule::lineIds, "id " + std::to_string(id) + " appears on lines " + where, {}});
  }
  if (repeats > kListedRepeats)
    out.push_back({rule::lineIds, "and " + std::to_string(repeats - kListedRepeats) + " more repeated ids", {}});
}

// Rules 7 and 8 for one name that is valid text.
struct WideName {
  int line = 0;
  std::string name;
  float width = 0, over = 0;  // at the label's smallest size; over its width by
};

struct DrawFaults {
  std::vector<int> glyphLines, wideLines;
  std::set<char32_t> lacking;
  std::vector<WideName> wide;  // the first kListedWide, for the message
};

constexpr std::size_t kListedWide = 5;

void checkDrawing(const NameDrawing& d, int lineNo, const std::string& name, const std::u32string& chars,
                  DrawFaults& f) {
  bool drawn = true;
  if (d.draws)
    for (char32_t c : chars)
      if (c != U' ' && !d.draws(c)) {
        drawn = false;
        f.lacking.insert(c);
      }
  if (!drawn) f.glyphLines.push_back(lineNo);
  if (!d.width) return;
  // The label it is widest for says by how much.
  float worst = 0, width = 0;
  for (const AnswerLabel& label : d.labels) {
    const float w = d.width(name, label.minSize);
    if (w - label.width > worst) worst = w - label.width, width = w;
  }
  if (worst <= 0) return;
  f.wideLines.push_back(lineNo);
  if (f.wide.size() < kListedWide) f.wide.push_back({lineNo, name, width, worst});
}

// "wider than 644 px at size 34 (AnswerText0): "Name" on line 5 is 702 px, 58 px too wide; ..."
std::string fitDetail(const NameDrawing& d, const std::vector<WideName>& wide, std::size_t count) {
  // The narrowest label names the limit; all four are the same in the scene as designed.
  const AnswerLabel* narrowest = &d.labels.front();
  for (const AnswerLabel& l : d.labels)
    if (l.width < narrowest->width) narrowest = &l;
  char buf[160];
  std::snprintf(buf, sizeof buf, "wider than %.0f px at size %d (%s)", narrowest->width, narrowest->minSize,
                narrowest->name.c_str());
  std::string out = buf;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::snprintf(buf, sizeof buf, " is %.0f px, %.0f px too wide", wide[i].width, std::ceil(wide[i].over));
    out += std::string(i ? "; " : ": ") + "\"" + wide[i].name + "\" on line " + std::to_string(wide[i].line) + buf;
  }
  if (count > wide.size()) out += "; and " + std::to_string(count - wide.size()) + " more";
  return out;
}

// The first field of a line, split at a tab or, failing one, at `separator`.
std::string_view firstField(std::string_view line, char separator) {
  std::size_t end = line.find('\t');
  if (end == std::string_view::npos && separator) end = line.find(separator);
  std::string_view field = line.substr(0, end);
  while (!field.empty() && (field.front() == ' ' || field.front() == '"')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '"')) field.remove_suffix(1);
  return field;
}

bool namesAColumn(std::string_view field) {
  std::string lower;
  for (char c : field) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* word : {"id", "#", "no", "nr", "number", "name", "player", "players", "full name", "player name"})
    if (lower == word) return true;
  return false;
}

// A roster written as something else: comma-separated values, or a header line before the
// entries. Said once each, instead of leaving the reader to guess from rules 3 and 4 on every line.
void describeLayout(const std::vector<std::string_view>& lines, RosterCheck& check, bool& header) {
  header = false;
  if (lines.empty()) return;
  std::size_t tabless = 0, commas = 0, semicolons = 0;
  for (std::string_view line : lines) {
    if (line.find('\t') != std::string_view::npos) continue;
    ++tabless;
    if (line.find(',') != std::string_view::npos) ++commas;
    else if (line.find(';') != std::string_view::npos) ++semicolons;
  }
  char separator = 0;
  if (tabless * 2 >= lines.size() && (commas + semicolons) * 2 >= lines.size()) {
    separator = commas >= semicolons ? ',' : ';';
    check.notes.push_back({rule::lineIds, std::string("the lines are separated by ") +
                                              (separator == ',' ? "commas (a CSV file)" : "semicolons (a CSV file)") +
                                              ", not written as <id><TAB><name>"});
  }
  const std::string_view first = firstField(lines.front(), separator);
  const bool nextHasId = lines.size() > 1 && plainId(firstField(lines[1], separator)) > 0;
  // "01" or "+1" is an id written wrong (rule 3), not a header.
  const bool numberLike = !first.empty() && first.find_first_not_of("+-0123456789") == std::string_view::npos;
  if (!numberLike && (namesAColumn(first) || nextHasId)) {
    header = true;
    std::string shown(lines.front().substr(0, 60));
    for (char& c : shown)
      if (c == '\t') c = ' ';
    check.notes.push_back({rule::entryCount, "line 1 looks like a header (\"" + shown + "\"), not an entry"});
  }
  if (!check.notes.empty()) check.notes.push_back({check.notes.front().rule, kMakePackHint});
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t c = 0, least = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {  // C0 and C1 would start overlong forms
      extra = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + extra >= bytes.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cont = static_cast<unsigned char>(bytes[i + k]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cont & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool hasDesignedForm(std::string_view name) {
  const auto chars = decodeUtf8(name);
  return chars && designedForm(*chars);
}

RosterCheck checkRoster(std::string_view text, const NameDrawing* drawing) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = splitLines(text);

  RosterCheck check;
  bool header = false;
  describeLayout(lines, check, header);
  std::vector<int> badIds, emptyNames, badUtf8, controls, oddNames, badRefs, sharedRefs;
  std::map<std::string, int> lineOfRef;
  DrawFaults drawFaults;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    const std::size_t tab = line.find('\t');
    const std::string_view id = line.substr(0, tab);
    std::string_view name = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    // A second tab starts the publisher's own id for the entry, its ref.
    std::string_view ref;
    if (const std::size_t second = name.find('\t'); second != std::string_view::npos) {
      ref = name.substr(second + 1);
      name = name.substr(0, second);
    }

    footballPlayer& p = check.players.emplace_back();
    p.id = plainId(id);
    p.name = std::string(name);
    p.ref = std::string(ref);
    if (p.id != lineNo) badIds.push_back(lineNo);
    if (!ref.empty()) {
      const std::optional<std::u32string> refChars = decodeUtf8(ref);
      if (!refChars || ref.size() > kMaxRef || std::any_of(refChars->begin(), refChars->end(), isControl))
        badRefs.push_back(lineNo);
      else if (auto [it, fresh] = lineOfRef.emplace(p.ref, lineNo); !fresh)
        sharedRefs.push_back(lineNo);
    }

    // One fault per name, the first in rule order: a name that is not text cannot be measured.
    if (name.find_first_not_of(' ') == std::string_view::npos) {
      emptyNames.push_back(lineNo);
      continue;
    }
    const std::optional<std::u32string> chars = decodeUtf8(name);
    if (!chars) {
      badUtf8.push_back(lineNo);
      continue;
    }
    if (std::any_of(chars->begin(), chars->end(), isControl)) {
      controls.push_back(lineNo);
      continue;
    }
    if (drawing) checkDrawing(*drawing, lineNo, p.name, *chars, drawFaults);
    if (!designedForm(*chars)) oddNames.push_back(lineNo);
  }

  if (lines.size() != static_cast<std::size_t>(kRosterSize))
    check.problems.push_back({rule::entryCount,
                              "found " + std::to_string(lines.size()) +
                                  (header && lines.size() == static_cast<std::size_t>(kRosterSize) + 1
                                       ? " (1000 entries after the header line)"
                                       : ""),
                              {}});
  addIfAny(check.problems, rule::lineIds, std::move(badIds));
  describeIds(check.players, check.problems);
  addIfAny(check.problems, rule::nameGiven, std::move(emptyNames));
  addIfAny(check.problems, rule::nameUtf8, std::move(badUtf8));
  addIfAny(check.problems, rule::nameControl, std::move(controls));
  if (!drawFaults.glyphLines.empty()) {
    std::string lacking = "it lacks";
    std::size_t n = 0;
    for (char32_t c : drawFaults.lacking) {
      if (++n > kListedItems) {
        lacking += " and " + std::to_string(drawFaults.lacking.size() - kListedItems) + " more";
        break;
      }
      lacking += " " + codePoint(c);
    }
    addIfAny(check.problems, rule::nameGlyphs, std::move(drawFaults.glyphLines), lacking);
  }
  if (drawing && !drawing->labels.empty() && !drawFaults.wideLines.empty()) {
    std::string detail = fitDetail(*drawing, drawFaults.wide, drawFaults.wideLines.size());
    addIfAny(check.problems, rule::nameFits, std::move(drawFaults.wideLines), std::move(detail));
  }
  addIfAny(check.problems, rule::refs, std::move(badRefs), "not text of at most " + std::to_string(kMaxRef) + " bytes");
  addIfAny(check.problems, rule::refs, std::move(sharedRefs), "the ref of an earlier line again");
  addIfAny(check.warnings, rule::nameForm, std::move(oddNames));
  return check;
}

}  // namespace progress
