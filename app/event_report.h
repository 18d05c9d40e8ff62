#pragma once
// The publisher's report: exported analytics files (JSON lines of --export-events, of any schema
// so far, from one install or many, concatenated or not) read a line at a time into a tally
// (app/report_tally.h) and made into one self-contained HTML page (app/report_page.h).
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct ReportInput {
  std::string name;  // for messages: the file's path
  std::istream* in = nullptr;
  // Without `in`: the file, opened only when its turn comes, so that thousands of exports never
  // hold as many descriptors at once.
  std::string path;
};

// The names of a pack's players by roster id, under the pack's id.
using PackNames = std::map<std::string, std::map<int, std::string>>;

// An event read before (the same install exported twice, its files both given) counts once.
// Writes the page to `out`; players of a pack in `names` are shown by name beside their id. Lines
// that are not events of a known schema are left out, counted on the page and named on `errors`
// (the first few of each file); false when nothing at all could be read.
bool writeEventReport(const std::vector<ReportInput>& inputs, std::ostream& out, std::ostream& errors,
                      const PackNames& names = {});

// --report FILE...: opens the files ("-" is standard input) and writes the page to standard
// output, naming the players of the game's own pack and of `packDir` when given. The exit code: 0, or 1 with a message when a file cannot be opened or holds no event.
int runEventReport(const std::vector<std::string>& files, const std::string& packDir);

}  // namespace app
