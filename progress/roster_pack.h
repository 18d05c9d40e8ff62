#pragma once
// The content pack a publisher ships: roster.tsv, one "id<TAB>name" line per player in id order
// (or "id<TAB>name<TAB>ref", ref the publisher's own id for the player, which analytics carry),
// and players/<id>.png, .jpg or .webp, one portrait per player. Names may be in any language the game's font
// draws: they are UTF-8 and counted in characters (code points), not bytes.
//
// Every rule has its own number, used in every message about it. A problem makes the pack
// unusable; a warning (rule 9) says a name is outside the form the screens were designed for,
// and the pack still plays.
//   rule 1   roster.tsv is a regular file (after symlinks) of at most 1 MiB
//   rule 2   exactly 1000 entries, one a line (blank lines at the end are ignored)
//   rule 3   the entry on line N has the id N, in plain digits (no sign, no leading zero)
//   rule 4   every entry has a name after a tab, and the name is not only spaces
//   rule 5   names are valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
//   rule 6   names hold no control characters (U+0000..U+001F, U+007F..U+009F; a tab is one,
//            but for the one that starts the ref)
//   rule 7   the game's font draws every character of every name (else it shows boxes)
//   rule 8   every name fits on one line of an answer button at the label's smallest size
//   rule 9   warning: the designed form, 3 to 23 characters in one to four words of letters
//            (Latin, Greek, Cyrillic, Armenian, Georgian) split by single spaces, where a word
//            may also hold . - ' or ’ ("M. Okonkwe", "Jon-Eric Sammet", "Çağlar Yıldızoğlu")
//   rule 10  every id has one picture, players/<id>.png, <id>.jpg or <id>.webp (two are one too many)
//   rule 11  a picture is a regular file (after symlinks) of at most 8 MiB
//   rule 12  a picture is in the format its name says (PNG, JPEG, WebP) and its header says at
//            most 4096x4096 pixels
//   rule 13  a picture decodes whole
//   rule 14  warning: a picture has the shape of the photo box (other shapes are cropped to
//            cover it, never stretched)
//   rule 15  a ref, when a line has one, is at most 64 bytes of UTF-8 without control characters,
//            and no two lines have the same
// Rules 7 and 8 need the font and the game scene, so the app supplies them (NameDrawing); rules
// 10 to 13 are checked by --check-content, and rule 13 needs a decoder from the app too.
// Repeated names are allowed: the quiz compares names, so two entries with one name are simply
// interchangeable answers. A UTF-8 byte order mark and CRLF line ends are accepted.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace progress {

using ::kRosterSize;

namespace rule {
inline constexpr int rosterFile = 1, entryCount = 2, lineIds = 3, nameGiven = 4, nameUtf8 = 5, nameControl = 6,
                     nameGlyphs = 7, nameFits = 8, nameForm = 9, picturePresent = 10, pictureFile = 11,
                     pictureHeader = 12, pictureDecodes = 13, pictureShape = 14, refs = 15;
// Whether rule n is about the players folder (10 to 14) rather than roster.tsv.
inline constexpr bool isPictureRule(int n) { return n >= picturePresent && n <= pictureShape; }
}  // namespace rule

// What rule n asks, as every message says it: "names are valid UTF-8".
std::string ruleTitle(int n);

// One broken rule and where it is broken.
struct PackProblem {
  int rule = 0;
  std::string detail;                // what is wrong, e.g. "found 999", "is a FIFO, not a regular file"
  std::vector<int> items;            // line numbers of roster.tsv, or player ids
  std::string itemsName = "lines";   // what the items are, as the message says it
};

// An answer label of the game scene: the width a name may take and the smallest size the
// renderer may shrink it to.
struct AnswerLabel {
  std::string name;  // "AnswerText0"
  float width = 0;   // canvas pixels, padding already taken off
  int minSize = 0;   // canvas pixels
};

// How names are drawn, from the app: the font and the answer labels of the game scene.
struct NameDrawing {
  std::function<bool(char32_t)> draws;                  // whether the font has a glyph for it
  std::function<float(const std::string&, int)> width;  // one line's width in canvas pixels at a size
  std::vector<AnswerLabel> labels;                      // empty: rule 8 is not checked
};

// What a publisher reads first when the pack is not laid out as the game wants: a CSV file, a
// header line, photos under another name or in another format. Each says how to make the pack
// with the pack builder; `rule` is the first rule it explains (its file is that rule's file).
struct PackNote {
  int rule = 0;
  std::string text;
};

struct RosterCheck {
  std::vector<footballPlayer> players;  // one per line, in file order; id 0 where it is not digits
  std::vector<PackProblem> problems;     // in rule order; empty when the roster keeps every rule
  std::vector<PackProblem> warnings;     // rule 9
  std::vector<PackNote> notes;           // a CSV file, a header line
  bool ok() const { return problems.empty(); }
};

// Reads roster text against rules 2 to 9; rules 7 and 8 only when `drawing` is given.
RosterCheck checkRoster(std::string_view text, const NameDrawing* drawing = nullptr);

// The code points of strict UTF-8; nothing when the bytes are not (overlong forms, surrogates,
// values above U+10FFFF, stray or missing continuation bytes).
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// A control character (U+0000 to U+001F, U+007F to U+009F), which no name or ref may hold.
inline bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Whether a name keeps the designed form of rule 9.
bool hasDesignedForm(std::string_view name);

struct PackOptions {
  bool pictures = false;               // rules 10 to 13
  const NameDrawing* drawing = nullptr;  // rules 7 and 8
  // Rule 13: decodes a picture's bytes, "" when it decodes whole, else why not. Without one,
  // pictures are checked up to their header.
  // It is called from several threads at once.
  std::function<std::string(std::string_view)> decode;
  // Rule 14: the photo box the pictures are drawn into (its shape is what matters); 0: not checked.
  int photoWidth = 0, photoHeight = 0;
  // Threads the pictures are checked on; 0: one per core. The report is the same either way.
  unsigned threads = 0;
};

struct PackCheck {
  std::filesystem::path dir;
  std::size_t players = 0;            // entries read from roster.tsv
  bool picturesChecked = false;
  std::size_t pictures = 0;           // pictures that keep rules 10 to 13
  std::vector<PackProblem> problems;  // the pack cannot be used
  std::vector<PackProblem> warnings;  // the pack plays, but not as the screens were designed
  std::vector<PackNote> notes;        // said before the problems: what the pack looks like instead
  bool ok() const { return problems.empty(); }
};

PackCheck checkPack(const std::filesystem::path& dir, const PackOptions& options);

// "rule 3 (the entry on line N has the id N, in plain digits): lines 5, 9" (the first 20 items,
// then "and N more").
std::string formatProblem(const PackProblem& problem);

// Beside a pack the pack builder made with ids missing: for each, who had it in the publisher's
// roster, one tab-separated line under this header. The check names them from it.
inline constexpr const char* kLeftOutFile = "left-out.tsv";
inline constexpr const char* kLeftOutHeader = "id\troster line\tref\tname\twhy it was left out";

// The command that makes a pack from a publisher's roster and photos, as the notes name it.
inline constexpr const char* kMakePackHint =
    "pitchquiz --make-pack ROSTER PHOTOS OUT makes a pack from a CSV or TSV roster (with or without a header) "
    "and a folder of photos in any format libvips reads (JPEG, PNG, WebP, HEIC, AVIF, TIFF...)";

// The lines to print: every note, problem and warning, each on its own line, then one summary line,
// "content: <dir> is good (1000 players, 1000 pictures)" when there is nothing to say.
std::vector<std::string> formatReport(const PackCheck& check);

}  // namespace progress
