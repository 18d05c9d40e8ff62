#include "progress/roster_pack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace progress {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kListedItems = 20;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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
  return lines;
}

void addIfAny(std::vector<PackProblem>& out, std::string rule, std::vector<int> items, std::string itemsName = "lines") {
  if (!items.empty()) out.push_back({std::move(rule), {}, std::move(items), std::move(itemsName)});
}

enum class Picture { good, missing, unreadable };

Picture checkPicture(const fs::path& file) {
  static constexpr std::array<char, 8> kSignature{'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  std::error_code ec;
  if (!fs::exists(file, ec)) return Picture::missing;
  std::ifstream in(file, std::ios::binary);
  std::array<char, 8> head{};
  if (!in.read(head.data(), head.size()) || head != kSignature) return Picture::unreadable;
  return Picture::good;
}

}  // namespace

bool isPlainName(std::string_view name) {
  if (name.size() < 3 || name.size() > 23) return false;
  int words = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t space = std::min(name.find(' ', start), name.size());
    std::string_view word = name.substr(start, space - start);
    // An empty word means a leading, trailing or doubled space.
    if (std::none_of(word.begin(), word.end(), isLetter)) return false;
    if (!std::all_of(word.begin(), word.end(), [](char c) { return isLetter(c) || c == '.' || c == '-' || c == '\''; }))
      return false;
    ++words;
    start = space + 1;
  }
  return words <= 4;
}

RosterCheck checkRoster(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = splitLines(text);

  RosterCheck check;
  std::vector<int> badIds, emptyNames, oddNames;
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
    if (name.empty())
      emptyNames.push_back(lineNo);
    else if (!isPlainName(name))
      oddNames.push_back(lineNo);
  }

  if (lines.size() != static_cast<std::size_t>(kRosterSize))
    check.problems.push_back({"rule 1 (exactly 1000 entries)", "found " + std::to_string(lines.size()), {}});
  addIfAny(check.problems, "rule 2 (the id on line N is N, in plain digits)", std::move(badIds));
  addIfAny(check.problems, "rule 4 (every name non-empty)", std::move(emptyNames));
  addIfAny(check.problems,
           "rule 4 (names of 3 to 23 plain ASCII characters: one to four words of letters and . - ' "
           "split by single spaces)",
           std::move(oddNames));
  return check;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

PackCheck checkPack(const fs::path& dir, bool pictures) {
  PackCheck check;
  check.dir = dir;
  check.picturesChecked = pictures;

  const fs::path rosterFile = dir / "roster.tsv";
  std::optional<std::string> text = readFile(rosterFile);
  if (!text) {
    std::error_code ec;
    check.problems.push_back({fs::exists(rosterFile, ec) ? "cannot be read" : "missing", {}, {}});
    return check;
  }
  RosterCheck roster = checkRoster(*text);
  check.players = roster.players.size();
  check.problems = std::move(roster.problems);

  if (pictures) {
    std::vector<int> missing, unreadable;
    std::set<int> seen;
    for (const footballPlayer& p : roster.players) {
      if (p.id <= 0 || !seen.insert(p.id).second) continue;
      switch (checkPicture(dir / "players" / (std::to_string(p.id) + ".png"))) {
        case Picture::good: ++check.pictures; break;
        case Picture::missing: missing.push_back(p.id); break;
        case Picture::unreadable: unreadable.push_back(p.id); break;
      }
    }
    addIfAny(check.warnings, "missing pictures (players/<id>.png)", std::move(missing), "ids");
    addIfAny(check.warnings, "unreadable pictures (empty or not PNG)", std::move(unreadable), "ids");
  }
  return check;
}

std::string formatProblem(const PackProblem& problem) {
  std::string out = problem.rule;
  if (!problem.detail.empty()) out += ": " + problem.detail;
  if (problem.items.empty()) return out;
  // "lines 5, 9" but "line 8", "ids 3, 4" but "id 7".
  std::string name = problem.itemsName;
  if (problem.items.size() == 1 && name.size() > 1 && name.back() == 's') name.pop_back();
  out += ": " + name + " ";
  const std::size_t shown = std::min(problem.items.size(), kListedItems);
  for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + std::to_string(problem.items[i]);
  if (problem.items.size() > shown) out += " and " + std::to_string(problem.items.size() - shown) + " more";
  return out;
}

std::vector<std::string> formatReport(const PackCheck& check) {
  const std::string dir = check.dir.string();
  const std::string rosterFile = (check.dir / "roster.tsv").string();
  std::vector<std::string> lines;
  for (const PackProblem& p : check.problems) lines.push_back("content: " + rosterFile + ": " + formatProblem(p));
  for (const PackProblem& w : check.warnings) lines.push_back("content: " + dir + ": warning: " + formatProblem(w));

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
