#pragma once
// Prints the trace as "<t> <kind> <text>", t the clock's time in seconds with three decimals.
#include <cstdio>
#include <string_view>

#include "core/clock.h"

namespace app {

class TracePrinter {
 public:
  explicit TracePrinter(std::FILE* out) : out_(out) {}
  // Until a clock is set (while the game is being built) events carry the time 0.
  void setClock(const core::Clock* clock) { clock_ = clock; }
  void print(std::string_view kind, std::string_view text) const {
    const long long ms = ((clock_ ? clock_->now() : 0) + 500) / 1000;
    std::fprintf(out_, "%lld.%03lld %.*s %.*s\n", ms / 1000, ms % 1000, static_cast<int>(kind.size()), kind.data(),
                 static_cast<int>(text.size()), text.data());
  }
  void flush() const { std::fflush(out_); }

 private:
  const core::Clock* clock_ = nullptr;
  std::FILE* out_;
};

}  // namespace app
