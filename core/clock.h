#pragma once
// Time as the game sees it, in whole microseconds so that waits add up exactly.
#include <cstdint>

namespace core {

using Micros = std::int64_t;

inline constexpr Micros secondsToMicros(double s) {
  return static_cast<Micros>(s * 1e6 + (s >= 0 ? 0.5 : -0.5));
}

// Game time and the steps that fall in it:
// - A frame reads the clock once; everything in that frame (fixed steps, sequence steps, the
//   sequences it starts) runs at that frame time, and core::clock() reads it while the frame runs.
// - Fixed steps lie on one grid of game time, step k at k * kFixedStep (50 per second), whatever
//   the frame rate: a frame at time T runs the steps that fell due since the frame before, in
//   order, so 60 s of frames of any length run 3000 of them. After a stall a frame runs at most
//   kMaxCatchUpSteps and drops the rest (the grid stays), so a stall never replays a flood.
// - A display of kFramesPerSecond shows frame n at frameTime(n): the headless driver and tests
//   step the manual clock by this one rule.
inline constexpr Micros kFixedStep = 20'000;
inline constexpr int kMaxCatchUpSteps = 5;
inline constexpr long long kFramesPerSecond = 60;
inline constexpr Micros frameTime(long long n) { return (n * 1'000'000 + kFramesPerSecond / 2) / kFramesPerSecond; }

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
