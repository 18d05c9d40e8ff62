#pragma once
// How long the online services wait before trying again after a failure: 1 s, doubling with
// each failure in a row up to 5 minutes, each wait jittered by a quarter either way so that many
// games that lost the same server do not all come back in the same second.
#include <algorithm>
#include <functional>

#include "core/clock.h"

namespace platform_online {

class Backoff {
 public:
  static constexpr core::Micros kFirst = 1'000'000;
  static constexpr core::Micros kLongest = 300'000'000;

  // `unit`: uniform in [0, 1).
  explicit Backoff(std::function<double()> unit) : unit_(std::move(unit)) {}

  // The wait after one more failure.
  core::Micros failed() {
    failures_ = std::min(failures_ + 1, 30);
    core::Micros base = kFirst;
    for (int i = 1; i < failures_ && base < kLongest; ++i) base *= 2;
    base = std::min(base, kLongest);
    const double factor = 0.75 + 0.5 * unit_();
    return std::min<core::Micros>(kLongest, static_cast<core::Micros>(static_cast<double>(base) * factor));
  }
  void succeeded() { failures_ = 0; }
  int failures() const { return failures_; }

 private:
  std::function<double()> unit_;
  int failures_ = 0;
};

}  // namespace platform_online
