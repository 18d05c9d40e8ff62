#pragma once
// The content pack a publisher ships: roster.tsv, one "id<TAB>name" line per player in id order,
// and players/<id>.png, one portrait per player.
//
// The roster rules the game relies on:
//   rule 1  exactly 1000 entries;
//   rule 2  the entry on line N has the id N, written in plain digits (no sign, no leading zero);
//   rule 4  every name is non-empty, and is 3 to 23 plain ASCII characters: one to four words of
//           letters split by single spaces, where a word may also hold . - or ' ("M. Okonkwe",
//           "Jon-Eric Sammet", "Tomas O'Brann").
// Rule 3 (the position decides the difficulty band) follows from rules 1 and 2, and rule 5 allows
// repeated names, so neither has anything to check. A UTF-8 byte order mark at the start and
// CRLF line ends are accepted, and so is a newline after the last line.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace progress {

inline constexpr int kRosterSize = 1000;

// One broken rule and where it is broken.
struct PackProblem {
  std::string rule;                  // "rule 2 (...)", "missing pictures (...)"
  std::string detail;                // said when there is no list, e.g. "found 999 entries"
  std::vector<int> items;            // line numbers of roster.tsv, or player ids
  std::string itemsName = "lines";   // what the items are, as the message says it
};

struct RosterCheck {
  std::vector<footballPlayer> players;  // one per line, in file order; id 0 where it is not digits
  std::vector<PackProblem> problems;     // in rule order; empty when the roster keeps every rule
  bool ok() const { return problems.empty(); }
};

// Reads roster text against the rules above. Repeated names are not a problem.
RosterCheck checkRoster(std::string_view text);

// Whether a name keeps the second half of rule 4.
bool isPlainName(std::string_view name);

struct PackCheck {
  std::filesystem::path dir;
  std::size_t players = 0;            // entries read from roster.tsv
  bool picturesChecked = false;
  std::size_t pictures = 0;           // readable pictures found
  std::vector<PackProblem> problems;  // roster.tsv is missing or breaks a rule: the pack is unusable
  std::vector<PackProblem> warnings;  // pictures missing or unreadable: the pack still works
  bool ok() const { return problems.empty(); }
};

// Checks <dir>/roster.tsv and, when `pictures` is set, <dir>/players/<id>.png for every id: a
// picture must be a non-empty file starting with the PNG signature.
PackCheck checkPack(const std::filesystem::path& dir, bool pictures);

// "rule 2 (...): lines 5, 9" (the first 20 items, then "and N more").
std::string formatProblem(const PackProblem& problem);

// The lines to print: every problem and warning, each on its own line, then one summary line,
// "content: <dir> is good (1000 players, 1000 pictures)" when there is nothing to say.
std::vector<std::string> formatReport(const PackCheck& check);

// The whole file as bytes; nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace progress
