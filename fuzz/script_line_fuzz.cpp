// Headless scripts: every line goes through what the driver reads it with (comment and blank
// handling, the command word, advance's seconds, tap's target, field's CLASS.FIELD). A line is
// either read or refused with a ScriptError; anything else escaping, a crash or a sanitizer
// report is a fault. Running the commands needs a whole game and is left to the soak test.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/script_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (app::ScriptRead read; (read = app::readScriptLine(script, line)) != app::ScriptRead::end;) {
    FUZZ_REQUIRE(line.size() <= app::kScriptMaxLineBytes && line.find('\n') == std::string::npos);
    if (read != app::ScriptRead::line) break;
    const std::optional<std::string> text = app::scriptLineText(line);
    if (!text) continue;
    FUZZ_REQUIRE(!text->empty() && text->front() != ' ' && text->front() != '\t');
    FUZZ_REQUIRE(text->find('#') == std::string::npos);
    const app::ScriptCommand c = app::splitCommand(*text);
    try {
      if (c.name == "advance") {
        const long long frames = app::advanceFrames(c.arg);
        FUZZ_REQUIRE(frames >= 0 && frames <= app::kScriptMaxAdvanceSeconds * core::kFramesPerSecond);
      } else if (c.name == "tap") {
        const app::TapTarget t = app::parseTapTarget(c.arg);
        FUZZ_REQUIRE(t.byOperation || t.name == c.arg);
        FUZZ_REQUIRE(!t.byOperation || t.name.find('(') == std::string::npos);
      } else if (c.name == "field") {
        const app::FieldPath f = app::parseFieldPath(c.arg);
        FUZZ_REQUIRE(f.className.size() + 1 + f.field.size() == c.arg.size());
      }
    } catch (const app::ScriptError&) {
    }
  }
  return 0;
}
