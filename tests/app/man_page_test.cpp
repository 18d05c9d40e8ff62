// The manual page says what --help says: the same long options and the same exit codes, so that
// an option or a code added to the program cannot be left out of the page.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "build_settings.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// The lines of `text` from the one that starts with `from` up to the next that starts with `to`.
std::vector<std::string> section(const std::string& text, const std::string& from, const std::string& to) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    if (in && line.starts_with(to)) break;
    if (in) out.push_back(line);
    if (line.starts_with(from)) in = true;
  }
  return out;
}

// Every `--name` in `text`.
std::set<std::string> longOptions(const std::string& text) {
  std::set<std::string> out;
  static const std::regex option("--[a-z][a-z-]*[a-z]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// The number that starts each of `text`'s parts between `separator`s.
std::set<int> leadingNumbers(const std::string& text, char separator) {
  std::set<int> out;
  std::istringstream parts(text);
  static const std::regex number(R"(^\s*([0-9]+) )");
  for (std::string part; std::getline(parts, part, separator);)
    if (std::smatch m; std::regex_search(part, m, number)) out.insert(std::stoi(m[1]));
  return out;
}

TEST(ManPage, NamesEveryOptionAndExitCodeOfTheHelp) {
  const RunResult help = runGame("--help");
  ASSERT_EQ(help.exitCode, 0) << help.err;
  std::string helpOptions, helpCodes;
  std::istringstream helpLines(help.out);
  for (std::string line; std::getline(helpLines, line);) {
    // An option's line starts with its names ("  -h,--help  Print ..."); its text may name others.
    if (line.starts_with("  -")) helpOptions += line.substr(0, line.find_first_of(' ', 2)) + " ";
    if (line.starts_with("Exit codes:") || !helpCodes.empty()) helpCodes += line + " ";
  }
  ASSERT_FALSE(helpCodes.empty()) << help.out;

  // The page's source, with groff's escaped hyphens as plain ones; its options are the lines
  // after each .TP of the OPTIONS section.
  std::string page = readFile(std::string(build_settings::assetsDir) + "/install/pitchquiz.6.in");
  ASSERT_FALSE(page.empty());
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  std::string pageOptions, pageCodes;
  const auto options = section(page, ".SH OPTIONS", ".SH ");
  for (std::size_t i = 1; i < options.size(); ++i)
    if (options[i - 1] == ".TP") pageOptions += options[i] + " ";
  for (const std::string& line : section(page, ".SH EXIT STATUS", ".SH ")) pageCodes += line + " ";

  const std::set<std::string> helpNames = longOptions(helpOptions);
  const std::set<int> codes = leadingNumbers(helpCodes.substr(helpCodes.find(':') + 1), ',');
  ASSERT_TRUE(helpNames.count("--help") && codes.count(0)) << "the help is read wrong:\n" << help.out;
  EXPECT_EQ(longOptions(pageOptions), helpNames);
  EXPECT_EQ(leadingNumbers(pageCodes, ';'), codes);
}

}  // namespace
}  // namespace app_test
