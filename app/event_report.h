#pragma once
// The publisher's report: exported analytics files (JSON lines of --export-events, from one
// install or many, concatenated or not) made into one self-contained HTML page with inline SVG
// charts: the players most often answered wrong, where runs end, hint and continue use, answer
// times, and the counts of every event. No script, no font or picture from elsewhere.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct ReportInput {
  std::string name;  // for messages: the file's path
  std::istream* in = nullptr;
};

// Writes the page to `out`. Lines that are not events of a known schema are left out, counted
// on the page and named on `errors` (the first few of each file); false when nothing at all
// could be read.
bool writeEventReport(const std::vector<ReportInput>& inputs, std::ostream& out, std::ostream& errors);

// --report FILE...: opens the files ("-" is standard input) and writes the page to standard
// output. The exit code: 0, or 1 with a message when a file cannot be opened or holds no event.
int runEventReport(const std::vector<std::string>& files);

}  // namespace app
