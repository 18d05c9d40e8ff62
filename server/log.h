// The server's log on stderr: one line a request at `info`, faults at `warn`, details at `debug`.
#pragma once
#include <string>

namespace pqs {

enum class LogLevel { quiet = 0, info = 1, debug = 2 };
void setLogLevel(LogLevel level);
bool logs(LogLevel level);
// Writes "pitchquiz-services: TEXT" as one line (one write, so lines of threads never mix).
void logLine(const std::string& text);

}  // namespace pqs
