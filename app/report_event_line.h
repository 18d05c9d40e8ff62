#pragma once
// One line of an export read into what the report counts: the flat, typed lines of schema 2 and
// the lines of schema 1 and before (their parameters an object of text), alike. Read as a stream
// of tokens, never as a tree: no line's size or nesting costs more than the line itself.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct ReportEvent {
  std::string name, install, version, pack;  // empty when the line has none
  std::optional<std::int64_t> seq;           // schema 2: the event's number in its install
  std::optional<std::int32_t> day;           // the UTC day of its time, in days since 1970
  std::optional<std::int64_t> player, question, hints;
  std::optional<bool> correct;
  std::optional<double> seconds;
  std::string shownBy, how, format, purpose;
};

// Reads `text` into `event` (every field set afresh). The empty string, or why the line is not an
// event of a schema this report reads ("not JSON", "schema 3 is newer than this report reads (2)").
std::string readReportEvent(const std::string& text, ReportEvent& event);

}  // namespace app
