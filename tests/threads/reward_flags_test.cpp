// The rewarded advertisement's events arrive on another thread while the main thread polls
// adManager's reward flags once per "frame", as the quiz controller does. Built and run under
// ThreadSanitizer too: the flags, the SDK objects and the trace must be clean, and every cycle
// that earns its reward must pay exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/platform.h"
#include "core/trace.h"
#include "platform/local/local_ad_network.h"
#include "services/ad_manager.h"
#include "testing/fakes.h"

namespace {

using Clock = std::chrono::steady_clock;

// A guard against a hang, not a measure: a cycle that has not finished by then has failed.
constexpr auto kPatience = std::chrono::seconds(30);

// The quiz controller's every-frame reward poll, counting what it pays.
struct Payouts {
  int hints = 0;
  int continues = 0;
  int total() const { return hints + continues; }

  void poll() {
    if (!adManager::isRewarded) return;
    if (!adManager::isClosed) return;
    const bool hint = adManager::isHint;
    adManager::isRewarded = false;
    adManager::isClosed = false;
    adManager::isHint = false;
    (hint ? hints : continues) += 1;
    adManager::RequestRewardedVideo();
  }
};

// Runs `frame` until `done` holds; false when patience runs out.
template <class Frame, class Done>
bool frameUntil(Frame&& frame, Done&& done) {
  const auto deadline = Clock::now() + kPatience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    frame();
    std::this_thread::yield();
  }
  return true;
}

// Counts trace calls made off the main thread (there must be none).
class MainThreadTrace {
 public:
  MainThreadTrace() {
    core::setTraceSink([this](std::string_view, std::string_view) {
      if (std::this_thread::get_id() != main_) offMain_.fetch_add(1);
    });
  }
  ~MainThreadTrace() { core::setTraceSink({}); }
  int offMain() const { return offMain_.load(); }

 private:
  std::thread::id main_ = std::this_thread::get_id();
  std::atomic<int> offMain_{0};
};

// --- an SDK of the test's own whose events come from one thread --------------------------------

enum class Viewer { earnsThenCloses, closesThenEarns, closesEarly };

class ThreadedSdk final : public core::ads::Sdk {
 public:
  struct Ad {
    std::atomic<bool> loaded{false};
    core::ads::Handler onLoaded, onOpening, onEarned, onClosed;  // set before the first load
  };

  ThreadedSdk() : thread_([this] { loop(); }) {}
  ~ThreadedSdk() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // How the viewer of the next shown advertisement behaves.
  void nextViewer(Viewer v) {
    std::lock_guard lock(mutex_);
    viewer_ = v;
  }
  void waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return work_.empty() && !busy_; });
  }

  core::ads::Size anchoredAdaptiveBannerSize(int) override { return {1080, 170}; }
  std::unique_ptr<core::ads::Banner> createBanner(const std::string&, core::ads::Size, core::ads::Position) override {
    return nullptr;
  }
  std::unique_ptr<core::ads::Interstitial> createInterstitial(const std::string&) override { return nullptr; }
  std::unique_ptr<core::ads::Rewarded> createRewarded(const std::string&) override {
    return std::make_unique<Rewarded>(*this, std::make_shared<Ad>());
  }

 private:
  class Rewarded final : public core::ads::Rewarded {
   public:
    Rewarded(ThreadedSdk& sdk, std::shared_ptr<Ad> ad) : sdk_(sdk), ad_(std::move(ad)) {}
    void onLoaded(core::ads::Handler h) override { ad_->onLoaded = std::move(h); }
    void onOpening(core::ads::Handler h) override { ad_->onOpening = std::move(h); }
    void onUserEarnedReward(core::ads::Handler h) override { ad_->onEarned = std::move(h); }
    void onClosed(core::ads::Handler h) override { ad_->onClosed = std::move(h); }
    void load(const core::ads::Request&) override {
      sdk_.post([ad = ad_] {
        ad->loaded = true;
        ad->onLoaded(nullptr, {});
      });
    }
    bool isLoaded() const override { return ad_->loaded; }
    void show() override {
      ad_->loaded = false;
      Viewer v;
      {
        std::lock_guard lock(sdk_.mutex_);
        v = sdk_.viewer_;
      }
      sdk_.post([ad = ad_, v] {
        ad->onOpening(nullptr, {});
        switch (v) {
          case Viewer::earnsThenCloses:
            ad->onEarned(nullptr, {});
            ad->onClosed(nullptr, {});
            break;
          case Viewer::closesThenEarns:
            ad->onClosed(nullptr, {});
            ad->onEarned(nullptr, {});
            break;
          case Viewer::closesEarly:
            ad->onClosed(nullptr, {});
            break;
        }
      });
    }

   private:
    ThreadedSdk& sdk_;
    std::shared_ptr<Ad> ad_;  // the event thread may still hold it when the facade lets go
  };

  void post(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(fn));
    }
    wake_.notify_all();
  }

  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !work_.empty(); });
      if (stop_) return;
      auto fn = std::move(work_.front());
      work_.pop_front();
      busy_ = true;
      lock.unlock();
      fn();
      fn = nullptr;
      lock.lock();
      busy_ = false;
      if (work_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> work_;
  bool busy_ = false;
  bool stop_ = false;
  Viewer viewer_ = Viewer::earnsThenCloses;
  std::thread thread_;
};

class RewardFlagsAcrossThreads : public ::testing::Test {
 protected:
  RewardFlagsAcrossThreads() { adManager::resetForTests(); }
  ~RewardFlagsAcrossThreads() override { adManager::resetForTests(); }

  testing_support::ScriptedRandom random_;
};

TEST_F(RewardFlagsAcrossThreads, EveryEarnedRewardPaysOnceWhateverTheOrderOfItsEvents) {
  ThreadedSdk sdk;
  testing_support::PlatformScope scope(core::Platform{.random = &random_, .ads = &sdk});
  constexpr int kCycles = 300;
  Payouts paid;
  int expectedHints = 0, expectedContinues = 0;
  adManager::RequestRewardedVideo();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const Viewer viewer = cycle % 3 == 0 ? Viewer::earnsThenCloses : cycle % 3 == 1 ? Viewer::closesThenEarns : Viewer::closesEarly;
    const bool hint = cycle % 2 == 0;
    ASSERT_TRUE(frameUntil([&] { paid.poll(); }, [] { return adManager::isLoadedReward(); })) << "cycle " << cycle;
    const int before = paid.total();
    sdk.nextViewer(viewer);
    adManager::isHint = hint;
    adManager::showReward();
    if (viewer == Viewer::closesEarly) {
      ASSERT_TRUE(frameUntil([&] { paid.poll(); }, [] { return adManager::isClosed.load(); })) << "cycle " << cycle;
      sdk.waitIdle();
      for (int frame = 0; frame < 20; ++frame) paid.poll();
      EXPECT_EQ(paid.total(), before) << "cycle " << cycle << ": closed early, nothing is paid";
      adManager::isHint = false;
      adManager::showReward();  // the next tap finds nothing loaded and asks for a new one
      continue;
    }
    ASSERT_TRUE(frameUntil([&] { paid.poll(); }, [&] { return paid.total() > before; })) << "cycle " << cycle;
    (hint ? expectedHints : expectedContinues) += 1;
    EXPECT_EQ(paid.total(), before + 1) << "cycle " << cycle;
  }
  sdk.waitIdle();
  for (int frame = 0; frame < 20; ++frame) paid.poll();
  EXPECT_EQ(paid.hints, expectedHints);
  EXPECT_EQ(paid.continues, expectedContinues);
  EXPECT_EQ(paid.total(), kCycles - kCycles / 3);
}

TEST_F(RewardFlagsAcrossThreads, TheLocalNetworksWorkerEventsPayOncePerCycle) {
  core::ManualClock clock;
  platform_local::LocalAdNetwork::Settings settings;
  settings.minLoadDelay = settings.maxLoadDelay = std::chrono::milliseconds(0);
  platform_local::LocalAdNetwork net(clock, settings);
  testing_support::PlatformScope scope(core::Platform{.random = &random_, .ads = &net});
  MainThreadTrace trace;
  const core::Rect close = platform_local::LocalAdNetwork::kCloseButton;

  constexpr int kCycles = 100;
  Payouts paid;
  auto frame = [&] {
    clock.advance(16'667);
    net.tick();
    paid.poll();
  };
  adManager::RequestRewardedVideo();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ASSERT_TRUE(frameUntil(frame, [] { return adManager::isLoadedReward(); })) << "cycle " << cycle;
    const int before = paid.total();
    adManager::isHint = cycle % 2 == 0;
    adManager::showReward();
    ASSERT_TRUE(net.rewardedOnScreen()) << "cycle " << cycle;
    clock.advance(settings.rewardedCountdown);
    frame();  // the countdown ends: earned, from the worker
    EXPECT_TRUE(net.fullScreenOverlay().press(close.x + close.w / 2, close.y + close.h / 2));  // closed, from the worker
    ASSERT_TRUE(frameUntil(frame, [&] { return paid.total() > before; })) << "cycle " << cycle;
    EXPECT_EQ(paid.total(), before + 1) << "cycle " << cycle;
  }
  net.waitForWorker();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(paid.hints, kCycles / 2);
  EXPECT_EQ(paid.continues, kCycles / 2);
  EXPECT_EQ(trace.offMain(), 0) << "the trace is written on the main thread only";
  adManager::resetForTests();  // the facade's objects go before the network
}

}  // namespace
