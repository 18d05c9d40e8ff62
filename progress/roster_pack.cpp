#include "progress/roster_pack.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "core/content_file.h"

namespace progress {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kListedItems = 20;
constexpr std::size_t kListedRepeats = 10;  // "id 5 appears on lines 5 and 9" lines before "and N more"

// "5, 9, 12" (the first 20, then "and N more").
std::string listed(const std::vector<int>& items) {
  std::string out;
  const std::size_t shown = std::min(items.size(), kListedItems);
  for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + std::to_string(items[i]);
  if (items.size() > shown) out += " and " + std::to_string(items.size() - shown) + " more";
  return out;
}

std::string codePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The id as written: plain digits, no sign, no leading zero, within 32 bits; else 0.
int plainId(std::string_view text) {
  if (text.empty() || text.front() == '0') return 0;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::vector<std::string_view> splitLines(std::string_view text) {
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

void addIfAny(std::vector<PackProblem>& out, int rule, std::vector<int> items, std::string detail = {},
              std::string itemsName = "lines") {
  if (!items.empty()) out.push_back({rule, std::move(detail), std::move(items), std::move(itemsName)});
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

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
struct DrawFaults {
  std::vector<int> glyphLines, wideLines;
  std::set<char32_t> lacking;
  std::map<std::string, std::vector<int>> wideByLabel;
};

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
  for (const AnswerLabel& label : d.labels) {
    if (d.width(name, label.minSize) > label.width) {
      f.wideLines.push_back(lineNo);
      f.wideByLabel[label.name].push_back(lineNo);
      return;
    }
  }
}

std::string fitDetail(const NameDrawing& d) {
  // The narrowest label names the limit; all four are the same in the scene as designed.
  const AnswerLabel* narrowest = &d.labels.front();
  for (const AnswerLabel& l : d.labels)
    if (l.width < narrowest->width) narrowest = &l;
  char buf[128];
  std::snprintf(buf, sizeof buf, "wider than %.0f px at size %d (%s)", narrowest->width, narrowest->minSize,
                narrowest->name.c_str());
  return buf;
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

std::string ruleTitle(int n) {
  switch (n) {
    case rule::rosterFile: return "roster.tsv is a regular file of at most " + core::byteSize(core::kMaxRosterBytes);
    case rule::entryCount: return "exactly " + std::to_string(kRosterSize) + " entries";
    case rule::lineIds: return "the entry on line N has the id N, in plain digits";
    case rule::nameGiven: return "every entry has a name after a tab";
    case rule::nameUtf8: return "names are valid UTF-8";
    case rule::nameControl: return "names hold no control characters";
    case rule::nameGlyphs: return "the font draws every character of a name";
    case rule::nameFits: return "every name fits its answer button";
    case rule::nameForm:
      return "names of 3 to 23 characters: one to four words of letters and . - ' split by single spaces";
    case rule::picturePresent: return "every id has one picture players/<id>.png, .jpg or .webp";
    case rule::pictureFile: return "a picture is a regular file of at most " + core::byteSize(core::kMaxPictureBytes);
    case rule::pictureHeader:
      return "a picture is what its name says (PNG, JPEG or WebP) and of at most " +
             std::to_string(core::kMaxPictureSide) + "x" + std::to_string(core::kMaxPictureSide) + " pixels";
    case rule::pictureDecodes: return "a picture decodes whole";
    case rule::pictureShape: return "a picture has the shape of the photo box";
  }
  return "unknown rule";
}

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
  std::vector<int> badIds, emptyNames, badUtf8, controls, oddNames;
  DrawFaults drawFaults;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    const std::size_t tab = line.find('\t');
    const std::string_view id = line.substr(0, tab);
    const std::string_view name = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);

    footballPlayer& p = check.players.emplace_back();
    p.id = plainId(id);
    p.name = std::string(name);
    if (p.id != lineNo) badIds.push_back(lineNo);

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
  if (drawing && !drawing->labels.empty())
    addIfAny(check.problems, rule::nameFits, std::move(drawFaults.wideLines), fitDetail(*drawing));
  addIfAny(check.warnings, rule::nameForm, std::move(oddNames));
  return check;
}

namespace {

// What one picture file is found to be; made on any thread, read in id order.
struct PictureOutcome {
  enum class Kind { good, missing, several, badFile, wrongFormat, oversized, undecodable } kind = Kind::good;
  std::string why;  // several, badFile, wrongFormat, undecodable
  std::uint32_t width = 0, height = 0;
};

// What a picture under `name` should be and is not: "a JPEG under a .png name, not a PNG".
std::string wrongFormat(const std::string& name, std::string_view bytes) {
  const std::string expected(core::pictureFormatOfName(name));
  const std::string_view found = core::pictureFormat(bytes);
  if (found.empty()) return "not a " + expected + " (no " + expected + " signature and header)";
  if (found == expected) return "a " + expected + " without a complete header";
  return "a " + std::string(found) + " under a " + name.substr(name.rfind('.')) + " name, not a " + expected;
}

PictureOutcome checkPicture(const fs::path& file, const PackOptions& options) {
  PictureOutcome out;
  using Kind = PictureOutcome::Kind;
  const core::ContentFile content = core::readContentFile(file.string(), core::kMaxPictureBytes);
  if (content.fault == core::ContentFile::Fault::missing) {
    out.kind = Kind::missing;
    return out;
  }
  if (!content.ok()) {
    out.kind = Kind::badFile;
    out.why = content.why;
    return out;
  }
  const std::string name = file.filename().string();
  const std::optional<core::PictureSize> size = core::pictureSize(content.bytes);
  if (!size || core::pictureFormat(content.bytes) != core::pictureFormatOfName(name)) {
    out.kind = Kind::wrongFormat;
    out.why = wrongFormat(name, content.bytes);
    return out;
  }
  out.width = size->width;
  out.height = size->height;
  if (size->width > static_cast<std::uint32_t>(core::kMaxPictureSide) ||
      size->height > static_cast<std::uint32_t>(core::kMaxPictureSide) || size->width == 0 || size->height == 0) {
    out.kind = Kind::oversized;
    return out;
  }
  if (options.decode) {
    if (std::string why = options.decode(content.bytes); !why.empty()) {
      out.kind = Kind::undecodable;
      out.why = std::move(why);
    }
  }
  return out;
}

// Runs work(i) for i in [0, count) on `threads` threads (0: one per core).
void forEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

// The names a player's picture may have, one of them per id: what the game looks for.
constexpr const char* kPictureNames[] = {".png", ".jpg", ".webp"};

bool isPictureName(const std::string& name, int id) {
  for (const char* ext : kPictureNames)
    if (name == std::to_string(id) + ext) return true;
  return false;
}

// The files of the players folder by the id they start with: those under a picture's name
// ("17.png", "17.jpg", "17.webp") and those under any other ("17.PNG", "17.jpeg", "017.png").
struct PlayerFiles {
  std::map<int, std::vector<std::string>> pictures, others;
};

PlayerFiles playerFiles(const fs::path& players) {
  PlayerFiles out;
  std::error_code ec;
  for (fs::directory_iterator it(players, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string_view stem = std::string_view(name).substr(0, dot);
    int id = plainId(stem);
    if (id > 0 && isPictureName(name, id)) {
      out.pictures[id].push_back(name);
      continue;
    }
    // "017.png" is id 17 under another name.
    const std::size_t digits = stem.find_first_not_of('0');
    if (id <= 0 && digits != std::string_view::npos) id = plainId(stem.substr(digits));
    if (id > 0) out.others[id].push_back(name);
  }
  for (auto* byId : {&out.pictures, &out.others})
    for (auto& [id, names] : *byId) std::sort(names.begin(), names.end());
  return out;
}

std::string aspect(int w, int h) {
  int a = w, b = h;
  while (b) a = std::exchange(b, a % b);
  return a ? std::to_string(w / a) + ":" + std::to_string(h / a) : "?";
}

void checkPictures(const fs::path& dir, const std::vector<footballPlayer>& players, const PackOptions& options,
                   PackCheck& check) {
  std::vector<int> ids;
  std::set<int> seen;
  for (const footballPlayer& p : players)
    if (p.id > 0 && seen.insert(p.id).second) ids.push_back(p.id);
  using Kind = PictureOutcome::Kind;
  const PlayerFiles files = playerFiles(dir / "players");
  std::vector<PictureOutcome> outcomes(ids.size());
  forEachIndex(ids.size(), options.threads, [&](std::size_t i) {
    const auto found = files.pictures.find(ids[i]);
    if (found == files.pictures.end()) {
      outcomes[i].kind = Kind::missing;
    } else if (found->second.size() > 1) {
      // The game would show one of them and the publisher could not tell which.
      outcomes[i].kind = Kind::several;
      std::string names;
      for (std::size_t k = 0; k < found->second.size(); ++k)
        names += (k == 0 ? "" : k + 1 == found->second.size() ? " and " : ", ") + found->second[k];
      outcomes[i].why = "more than one picture for an id (" + names + ")";
    } else {
      outcomes[i] = checkPicture(dir / "players" / found->second.front(), options);
    }
  });

  std::vector<int> missing, missingWithOther, undecodable, odd;
  std::map<std::string, std::vector<int>> several;    // by the first names: "more than one picture ..."
  std::map<std::string, std::vector<int>> badFiles;   // by what is wrong: "is a FIFO, not a regular file"
  std::map<std::string, std::vector<int>> notPng;     // by what it is instead: "a JPEG under a .png name, ..."
  std::map<std::string, std::vector<int>> oversized;  // by what the header says: "20000x20000"
  std::string firstDecodeError, firstOdd, firstOther, firstSeveral;
  const auto& others = files.others;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const PictureOutcome& o = outcomes[i];
    const int id = ids[i];
    switch (o.kind) {
      case Kind::missing:
        if (const auto it = others.find(id); it != others.end()) {
          if (firstOther.empty()) firstOther = it->second.front();
          missingWithOther.push_back(id);
        } else {
          missing.push_back(id);
        }
        break;
      case Kind::several:
        if (firstSeveral.empty()) firstSeveral = o.why;
        several[firstSeveral].push_back(id);
        break;
      case Kind::badFile: badFiles[o.why].push_back(id); break;
      case Kind::wrongFormat: notPng[o.why].push_back(id); break;
      case Kind::oversized: oversized[std::to_string(o.width) + "x" + std::to_string(o.height)].push_back(id); break;
      case Kind::undecodable:
        if (firstDecodeError.empty()) firstDecodeError = "id " + std::to_string(id) + ": " + o.why;
        undecodable.push_back(id);
        break;
      case Kind::good:
        ++check.pictures;
        if (options.photoWidth > 0 && options.photoHeight > 0) {
          // More than 2% off the box's shape shows: that much of the picture is cropped away.
          const double w = o.width, h = o.height, bw = options.photoWidth, bh = options.photoHeight;
          if (std::abs(w * bh - h * bw) > 0.02 * h * bw) {
            if (firstOdd.empty()) firstOdd = "id " + std::to_string(id) + " is " + std::to_string(o.width) + "x" +
                                             std::to_string(o.height);
            odd.push_back(id);
          }
        }
        break;
    }
  }
  addIfAny(check.problems, rule::picturePresent, std::move(missing), "missing", "ids");
  addIfAny(check.problems, rule::picturePresent, std::move(missingWithOther),
           "missing, but a photo under another name is there (" + firstOther + ")", "ids");
  for (auto& [why, list] : several) addIfAny(check.problems, rule::picturePresent, std::move(list), why, "ids");
  for (auto& [why, list] : badFiles) addIfAny(check.problems, rule::pictureFile, std::move(list), why, "ids");
  bool otherFormat = false;
  for (auto& [why, list] : notPng) {
    otherFormat |= why.find(" name, not a ") != std::string::npos;
    addIfAny(check.problems, rule::pictureHeader, std::move(list), why, "ids");
  }
  if (!missingWithOther.empty() || otherFormat) check.notes.push_back({rule::picturePresent, kMakePackHint});
  for (auto& [dims, list] : oversized)
    addIfAny(check.problems, rule::pictureHeader, std::move(list), "the header says " + dims, "ids");
  addIfAny(check.problems, rule::pictureDecodes, std::move(undecodable), "does not decode (" + firstDecodeError + ")",
           "ids");
  if (!odd.empty())
    addIfAny(check.warnings, rule::pictureShape, std::move(odd),
             "not the shape of the " + std::to_string(options.photoWidth) + "x" + std::to_string(options.photoHeight) +
                 " box (" + aspect(options.photoWidth, options.photoHeight) + "), so it shows cropped to cover it (" +
                 firstOdd + ")",
             "ids");
}

}  // namespace

PackCheck checkPack(const fs::path& dir, const PackOptions& options) {
  PackCheck check;
  check.dir = dir;
  check.picturesChecked = options.pictures;

  const core::ContentFile roster = core::readContentFile((dir / "roster.tsv").string(), core::kMaxRosterBytes);
  if (!roster.ok()) {
    check.problems.push_back({rule::rosterFile, roster.why, {}});
    return check;
  }
  RosterCheck names = checkRoster(roster.bytes, options.drawing);
  check.players = names.players.size();
  check.problems = std::move(names.problems);
  check.warnings = std::move(names.warnings);
  check.notes = std::move(names.notes);
  if (options.pictures) checkPictures(dir, names.players, options, check);
  return check;
}

std::string formatProblem(const PackProblem& problem) {
  std::string out = "rule " + std::to_string(problem.rule) + " (" + ruleTitle(problem.rule) + ")";
  if (!problem.detail.empty()) out += ": " + problem.detail;
  if (problem.items.empty()) return out;
  // "lines 5, 9" but "line 8", "ids 3, 4" but "id 7".
  std::string name = problem.itemsName;
  if (problem.items.size() == 1 && name.size() > 1 && name.back() == 's') name.pop_back();
  return out + ": " + name + " " + listed(problem.items);
}

std::vector<std::string> formatReport(const PackCheck& check) {
  const std::string dir = check.dir.string();
  // Roster rules are about roster.tsv, picture rules about the players folder.
  auto where = [&](const PackProblem& p) {
    return (check.dir / (p.rule >= rule::picturePresent ? "players" : "roster.tsv")).string();
  };
  std::vector<std::string> lines;
  for (const PackNote& n : check.notes)
    lines.push_back("content: " + where(PackProblem{n.rule, {}, {}}) + ": note: " + n.text);
  for (const PackProblem& p : check.problems) lines.push_back("content: " + where(p) + ": " + formatProblem(p));
  for (const PackProblem& w : check.warnings)
    lines.push_back("content: " + where(w) + ": warning: " + formatProblem(w));

  const std::string counts = std::to_string(check.players) + " players" +
                             (check.picturesChecked ? ", " + std::to_string(check.pictures) + " pictures" : "");
  if (!check.ok())
    lines.push_back("content: " + dir + " cannot be used (" + std::to_string(check.problems.size()) +
                    (check.problems.size() == 1 ? " problem)" : " problems)"));
  else if (!check.warnings.empty())
    lines.push_back("content: " + dir + " can be used, with warnings (" + counts + ")");
  else
    lines.push_back("content: " + dir + " is good (" + counts + ")");
  return lines;
}

}  // namespace progress
