#pragma once
// How much the pack builder may decode at once: photos are made on every core, but one whose
// decoder holds much (a PNG is decoded at its full width) waits until what is in flight leaves it
// room, so the builder's memory is bounded by what it decodes at once, not by the number of cores
// or of photos.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace app {

// A decode holds its cost (platform_images::decodeCost) of the budget while it runs; one larger
// than the whole budget runs alone.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::uint64_t limit) : limit_(limit) {}
  class Held {
   public:
    Held(DecodeBudget& budget, std::uint64_t cost) : budget_(budget), cost_(std::min(cost, budget.limit_)) {
      std::unique_lock<std::mutex> hold(budget_.lock_);
      budget_.roomMade_.wait(hold, [&] { return budget_.used_ == 0 || budget_.used_ + cost_ <= budget_.limit_; });
      budget_.used_ += cost_;
    }
    ~Held() {
      {
        std::lock_guard<std::mutex> hold(budget_.lock_);
        budget_.used_ -= cost_;
      }
      budget_.roomMade_.notify_all();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    DecodeBudget& budget_;
    std::uint64_t cost_;
  };

 private:
  std::uint64_t limit_, used_ = 0;
  std::mutex lock_;
  std::condition_variable roomMade_;
};

// The bytes decodes may hold at once, as platform_images::decodeCost bounds them: two RGBA PNGs
// 14000 pixels wide (about 600 MB measured), however many cores there are; an RGB PNG of
// 5000x6000 costs a thirtieth of it, a camera's JPEG shrunk as it loads a two-hundredth.
constexpr std::uint64_t kDecodeBudget = std::uint64_t{1} << 30;

}  // namespace app
