/*
 * Funnels events and log lines into one replaceable sink; a log line travels as an event of kind
 * "log", with its level kept beside it in a shared variable.
 */
#include "core/trace.h"

namespace core {
namespace {
TraceSink& sink() {
  static TraceSink s;
  return s;
}
}  // namespace

void setTraceSink(TraceSink s) { sink() = std::move(s); }

void trace(std::string_view kind, std::string_view text) {
  if (auto& s = sink()) s(kind, text);
}

namespace {
LogLevel current = LogLevel::info;

void log(LogLevel level, std::string_view line) {
  // Restored afterwards, so a sink that itself logs finds its own line's level again.
  const LogLevel before = current;
  current = level;
  trace("log", line);
  current = before;
}
}  // namespace

void logInfo(std::string_view line) { log(LogLevel::info, line); }
void logWarning(std::string_view line) { log(LogLevel::warning, line); }
void logError(std::string_view line) { log(LogLevel::error, line); }
LogLevel currentLogLevel() { return current; }

}  // namespace core
