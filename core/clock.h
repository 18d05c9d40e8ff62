#pragma once
// Time as the game sees it, in whole microseconds so that waits add up exactly.
#include <cstdint>

namespace core {

using Micros = std::int64_t;

inline constexpr Micros secondsToMicros(double s) {
  return static_cast<Micros>(s * 1e6 + (s >= 0 ? 0.5 : -0.5));
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros now() const = 0;
};

// Advanced by hand: tests and headless runs step it one frame at a time.
class ManualClock final : public Clock {
 public:
  Micros now() const override { return now_; }
  void set(Micros t) { now_ = t; }
  void advance(Micros d) { now_ += d; }

 private:
  Micros now_ = 0;
};

}  // namespace core
