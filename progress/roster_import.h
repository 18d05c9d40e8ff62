#pragma once
// A publisher's roster as it comes: a CSV or TSV file from a spreadsheet, UTF-8, with or without
// a header line, turned into the entries of a pack's roster.tsv.
//
// - The separator is the first line's: a tab if it has one, else a semicolon if it has one and
//   no comma, else a comma. Fields may be quoted ("Smith, J.", "the ""Rock"""), and a quoted field
//   may span lines. A UTF-8 byte order mark, CRLF line ends and blank lines are accepted, and so
//   are an old Mac file's CR line ends when the file has no LF; in a file that has, a CR alone
//   is no line end (the entry holding it is left out, not its name cut there).
// - The first line is a header when it names a column (id, no, nr, number, #, name, player,
//   player name, full name; any case), or when its first field is not a number and the next
//   line's is.
// - The name is the column called name (or player, player name, full name), else the first
//   column that is not the id. The id is the column called id (or no, nr, number, #); without a
//   header, the first column when it is a number on every line that has two columns or more.
// - With an id column, an entry's id is the number written there, and the entries are taken in
//   id order; without one, the entries are numbered 1, 2, 3... in line order, a line left out
//   keeping its number (so the entries after it keep theirs). That id names the entry's photo
//   (17.jpg) and is the entry's id in the pack.
// - A column called ref (or reference) is the publisher's own id of the entry, any text: it is
//   kept beside the pack's id and sent with the analytics events that name the player.
// - A column called focus holds where the photo's subject is ("0.5,0.2"), kept as written.
// An entry that cannot be used (no name, a name that is not UTF-8 or holds a control character,
// an id that is not a number or is used twice, a ref that is empty, too long or used twice) is
// left out, with its line, its name when it has one, and why.
#include <string>
#include <string_view>
#include <vector>

namespace progress {

struct ImportedEntry {
  int line = 0;  // where the entry starts in the file, from 1
  int id = 0;    // the id that names its photo
  std::string name;
  std::string ref;  // the publisher's own id, "" without a ref column
  std::string focus;  // the focus column's cell as written, if the header names one (the pack builder reads it)
};

// The longest ref a pack keeps, in bytes.
inline constexpr std::size_t kMaxRefBytes = 64;

struct LeftOut {
  int line = 0;
  std::string why;   // "has no name", "the id \"x7\" is not a number"
  int id = 0;        // the id the entry would have had, 0 when it has none
  std::string name;  // "" when it has none
  std::string ref;
};

struct RosterImport {
  char separator = ',';
  bool header = false;
  bool idsFromFile = false;
  bool refs = false;  // a ref column
  std::vector<ImportedEntry> entries;  // in id order
  std::vector<LeftOut> leftOut;        // in line order
};

RosterImport importRoster(std::string_view text);

}  // namespace progress
