/*
 * Turns raw script bytes into checked commands in stages: readScriptLine bounds and delivers a
 * line, scriptLineText strips it, splitCommand separates word and argument, and the remaining
 * functions parse the arguments that have a form of their own. No state is kept between calls, and
 * malformed arguments end in ScriptError.
 */
#include "app/script_line.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace app {

ScriptRead readScriptLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  char c = 0;
  while (in.get(c)) {
    any = true;
    if (c == '\n') return ScriptRead::line;
    // Tested before appending: a line of exactly 65536 bytes still passes if its line end comes
    // next.
    if (line.size() == kScriptMaxLineBytes) return ScriptRead::tooLong;
    line += c;
  }
  if (in.bad()) return ScriptRead::failed;
  // "a\n" gives one line and then end, while "a" without a line end still counts as a line.
  return any ? ScriptRead::line : ScriptRead::end;
}

std::optional<std::string> scriptLineText(std::string line) {
  if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  if (line.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
  return line.substr(line.find_first_not_of(" \t"));
}

ScriptCommand splitCommand(const std::string& text) {
  std::istringstream in(text);
  ScriptCommand c;
  in >> c.name;
  std::getline(in >> std::ws, c.arg);
  while (!c.arg.empty() && std::isspace(static_cast<unsigned char>(c.arg.back()))) c.arg.pop_back();
  return c;
}

long long advanceFrames(const std::string& arg) {
  double seconds = 0;
  std::size_t used = 0;
  try {
    seconds = std::stod(arg, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Comparing used with the size refuses trailing text such as "1.5s"; the negated >= also refuses
  // NaN, which stod accepts.
  if (arg.empty() || used != arg.size() || !(seconds >= 0) || seconds > kScriptMaxAdvanceSeconds)
    throw ScriptError("advance needs a number of seconds, got '" + arg + "'");
  // Rounded to the nearest frame: 0.5 s gives 30.
  return std::llround(seconds * core::kFramesPerSecond);
}

TapTarget parseTapTarget(const std::string& arg) {
  if (arg.empty()) throw ScriptError("tap needs an object name or @operation");
  TapTarget t;
  if (arg[0] != '@') {
    t.name = arg;
    return t;
  }
  t.byOperation = true;
  t.name = arg.substr(1);
  if (auto open = t.name.find('('); open != std::string::npos) {
    if (t.name.back() != ')') throw ScriptError("tap " + arg + ": expected @operation or @operation(arg)");
    // For "op(5)" open is 2 and the size 5, so one character, "5", is taken. Empty parentheses
    // leave value unset.
    const std::string a = t.name.substr(open + 1, t.name.size() - open - 2);
    t.name = t.name.substr(0, open);
    if (a == "true" || a == "false") {
      t.value = a == "true";
    } else if (!a.empty()) {
      std::size_t used = 0;
      try {
        t.value = std::stoll(a, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != a.size()) throw ScriptError("tap " + arg + ": the argument is not a number");
    }
  }
  return t;
}

FieldPath parseFieldPath(const std::string& arg) {
  // The first dot splits, so any later ones stay in the field part.
  auto dot = arg.find('.');
  if (dot == std::string::npos) throw ScriptError("field needs COMPONENT.FIELD, got '" + arg + "'");
  return {arg.substr(0, dot), arg.substr(dot + 1)};
}

}  // namespace app
