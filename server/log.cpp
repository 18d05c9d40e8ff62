// One write(2) a line keeps the lines of concurrent requests whole.
#include "server/log.h"

#include <unistd.h>

#include <atomic>

namespace pqs {
namespace {
std::atomic<int> level{static_cast<int>(LogLevel::info)};
}

void setLogLevel(LogLevel l) { level = static_cast<int>(l); }
bool logs(LogLevel l) { return static_cast<int>(l) <= level.load(std::memory_order_relaxed); }

void logLine(const std::string& text) {
  const std::string line = "pitchquiz-services: " + text + "\n";
  [[maybe_unused]] auto n = ::write(2, line.data(), line.size());
}

}  // namespace pqs
