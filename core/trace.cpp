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

void logInfo(std::string_view line) { trace("log", line); }

}  // namespace core
