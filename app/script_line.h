#pragma once
// The headless script's text, read before anything runs: comments and blank lines dropped, the
// command word split from its argument, and the arguments with a form of their own (advance's
// seconds, tap's target, field's CLASS.FIELD) checked. It needs no game, so the fuzz target reads
// any bytes through exactly what the driver uses.
#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/clock.h"

namespace app {

// A line that cannot be done; the driver prints it with the line's number and exits with 1.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr double kScriptMaxAdvanceSeconds = 86400;

// A line is one command: a longer one is no script's (a file with no line ends, /dev/zero), and
// is refused once this many bytes have come, not held whole.
inline constexpr std::size_t kScriptMaxLineBytes = 64 * 1024;

// The next line of a script, without its line end (a last line without one counts).
enum class ScriptRead {
  line,     // `line` holds it
  end,      // nothing more
  tooLong,  // more than kScriptMaxLineBytes before a line end; the rest is not read
  failed,   // the script cannot be read (a folder, a read error)
};
ScriptRead readScriptLine(std::istream& in, std::string& line);

// What a line asks for, from its first non-blank character; nothing for a blank line or one that
// is only a comment ("#" starts a comment anywhere).
std::optional<std::string> scriptLineText(std::string line);

struct ScriptCommand {
  std::string name;  // the first word
  std::string arg;   // the rest, without the blanks around it
};
ScriptCommand splitCommand(const std::string& text);

// advance S: S seconds, 0 to 86400, as frames of 1/60 s.
long long advanceFrames(const std::string& arg);

// tap NAME, tap @op or tap @op(arg) with arg an integer, true or false.
struct TapTarget {
  bool byOperation = false;
  std::string name;  // the object's name, or the operation's
  std::optional<long long> value;
};
TapTarget parseTapTarget(const std::string& arg);

// field CLASS.FIELD
struct FieldPath {
  std::string className, field;
};
FieldPath parseFieldPath(const std::string& arg);

}  // namespace app
