// The rewarded advertisement's events are raised on another thread; each SDK posts the handler
// calls to the main queue, and the main thread runs "frames": the queue, then the real quiz
// controller's reward poll (gameEngine::onUpdate), then its due sequence steps. Built and run
// under ThreadSanitizer too: the flags are plain booleans of the main thread, so a handler run
// on the SDK's thread would be reported; every cycle that earns its reward must pay exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/main_queue.h"
#include "core/platform.h"
#include "core/trace.h"
#include "platform/local/local_ad_network.h"
#include "quiz/game_engine.h"
#include "services/ad_manager.h"
#include "tests/support/fakes.h"

struct gameEngineTestAccess {
  static int countHint(const gameEngine& g) { return g.countHint; }
  // A question open to answers with hints to spare, as every hint here pays for one.
  static void openForHints(gameEngine& g, int hints) {
    g.canAnswer = true;
    g.countHint = hints;
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// A guard against a hang, not a measure: a cycle that has not finished by then has failed.
constexpr auto kPatience = std::chrono::seconds(30);

// The quiz controller on an object of its own, its game-over panel the only scene reference, and
// what its reward poll pays counted: a hint lowers countHint (its question kept open to answers,
// the sequence the hint starts notwithstanding), a continue hides the panel (shown again at once
// to count the next).
class Payouts {
 public:
  Payouts(core::MainQueue& queue, core::ManualClock& clock) : queue_(queue), clock_(clock) {
    quiz_.panelGameOver = &gameOver_;
    gameEngineTestAccess::openForHints(quiz_, kHints);
  }
  int hints = 0;
  int continues = 0;
  int total() const { return hints + continues; }

  // One frame as the runtime runs it: posted work, every-frame callbacks, due sequence steps.
  // `advance` false holds game time still: frames here come far faster than real ones, and
  // while the SDK's thread is still raising a show's events, running on would let the game's
  // half-second grace for a reward that follows the close pass between two of them.
  void frame(bool advance = true) {
    if (advance) clock_.advance(16'667);
    queue_.drain();
    quiz_.onUpdate();
    host_.resumeSequences(clock_.now());
    hints = kHints - gameEngineTestAccess::countHint(quiz_);
    gameEngineTestAccess::openForHints(quiz_, kHints - hints);
    if (!gameOver_.activeSelf()) {
      ++continues;
      gameOver_.setActive(true);
    }
  }

 private:
  static constexpr int kHints = 1'000'000;
  core::MainQueue& queue_;
  core::ManualClock& clock_;
  testing_support::FakeObject host_{"GameEngine"};
  testing_support::FakeObject gameOver_{"PanelGameOver"};
  gameEngine& quiz_ = host_.add<gameEngine>();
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

  explicit ThreadedSdk(core::MainQueue& queue) : queue_(queue), thread_([this] { loop(); }) {}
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
  // Whether the event thread has nothing left to raise (it may still be raising when false).
  bool idle() {
    std::lock_guard lock(mutex_);
    return work_.empty() && !busy_;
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
      sdk_.post([sdk = &sdk_, ad = ad_] {
        ad->loaded = true;
        sdk->deliver(ad->onLoaded);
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
      sdk_.post([sdk = &sdk_, ad = ad_, v] {
        sdk->deliver(ad->onOpening);
        switch (v) {
          case Viewer::earnsThenCloses:
            sdk->deliver(ad->onEarned);
            sdk->deliver(ad->onClosed);
            break;
          case Viewer::closesThenEarns:
            sdk->deliver(ad->onClosed);
            sdk->deliver(ad->onEarned);
            break;
          case Viewer::closesEarly:
            sdk->deliver(ad->onClosed);
            break;
        }
      });
    }

   private:
    ThreadedSdk& sdk_;
    std::shared_ptr<Ad> ad_;  // the event thread may still hold it when the facade lets go
  };

  // Event thread: the handlers run on the main thread, so each call is posted to its queue.
  void deliver(const core::ads::Handler& h) {
    queue_.post([h] { h(nullptr, {}); });
  }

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

  core::MainQueue& queue_;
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
  core::ManualClock clock_;
  core::MainQueue queue_;
  testing_support::FakeAnalytics analytics_;  // the facade tells of each advertisement
};

TEST_F(RewardFlagsAcrossThreads, EveryEarnedRewardPaysOnceWhateverTheOrderOfItsEvents) {
  ThreadedSdk sdk(queue_);
  testing_support::PlatformScope scope(core::Platform{.random = &random_, .clock = &clock_, .mainQueue = &queue_, .ads = &sdk, .analytics = &analytics_});
  constexpr int kCycles = 300;
  Payouts paid(queue_, clock_);
  int expectedHints = 0, expectedContinues = 0;
  adManager::RequestRewardedVideo();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const Viewer viewer = cycle % 3 == 0 ? Viewer::earnsThenCloses : cycle % 3 == 1 ? Viewer::closesThenEarns : Viewer::closesEarly;
    const bool hint = cycle % 2 == 0;
    // Frames run beside the event thread, but game time moves only once it has raised them all.
    const auto frame = [&] { paid.frame(sdk.idle()); };
    ASSERT_TRUE(frameUntil(frame, [] { return adManager::isLoadedReward(); })) << "cycle " << cycle;
    const int before = paid.total();
    sdk.nextViewer(viewer);
    adManager::isHint = hint;
    adManager::showReward();
    if (viewer == Viewer::closesEarly) {
      ASSERT_TRUE(frameUntil(frame, [] { return adManager::isClosed; })) << "cycle " << cycle;
      sdk.waitIdle();
      for (int frame = 0; frame < 20; ++frame) paid.frame();
      EXPECT_EQ(paid.total(), before) << "cycle " << cycle << ": closed early, nothing is paid";
      adManager::isHint = false;
      adManager::showReward();  // the next tap finds nothing loaded and asks for a new one
      continue;
    }
    ASSERT_TRUE(frameUntil(frame, [&] { return paid.total() > before; })) << "cycle " << cycle;
    (hint ? expectedHints : expectedContinues) += 1;
    EXPECT_EQ(paid.total(), before + 1) << "cycle " << cycle;
  }
  sdk.waitIdle();
  for (int frame = 0; frame < 20; ++frame) paid.frame();
  EXPECT_EQ(paid.hints, expectedHints);
  EXPECT_EQ(paid.continues, expectedContinues);
  EXPECT_EQ(paid.total(), kCycles - kCycles / 3);
}

TEST_F(RewardFlagsAcrossThreads, TheLocalNetworksWorkerEventsPayOncePerCycle) {
  platform_local::LocalAdNetwork::Settings settings;
  settings.minLoadDelay = settings.maxLoadDelay = std::chrono::milliseconds(0);
  platform_local::LocalAdNetwork net(clock_, queue_, settings);
  testing_support::PlatformScope scope(core::Platform{.random = &random_, .clock = &clock_, .mainQueue = &queue_, .ads = &net, .analytics = &analytics_});
  MainThreadTrace trace;
  const core::Rect close = platform_local::LocalAdNetwork::kCloseButton;

  constexpr int kCycles = 100;
  Payouts paid(queue_, clock_);
  auto frame = [&] {
    net.tick();
    paid.frame();
  };
  adManager::RequestRewardedVideo();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ASSERT_TRUE(frameUntil(frame, [] { return adManager::isLoadedReward(); })) << "cycle " << cycle;
    const int before = paid.total();
    adManager::isHint = cycle % 2 == 0;
    adManager::showReward();
    ASSERT_TRUE(net.rewardedOnScreen()) << "cycle " << cycle;
    clock_.advance(settings.rewardedCountdown);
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

// The network ends while its worker is busy: loads due in a moment, events being raised, their
// handler calls posted. Its end joins the worker without waiting for the work not yet begun, and
// whatever was posted runs on the main thread afterwards, or is dropped if its advertisement was
// let go of; under ThreadSanitizer, with nothing read across threads unguarded.
TEST_F(RewardFlagsAcrossThreads, TheLocalNetworkEndsWhileItsWorkerIsBusy) {
  int handled = 0;
  for (int round = 0; round < 200; ++round) {
    std::unique_ptr<core::ads::Rewarded> ad;
    {
      platform_local::LocalAdNetwork::Settings settings;
      settings.minLoadDelay = std::chrono::milliseconds(0);
      settings.maxLoadDelay = std::chrono::milliseconds(round % 3);
      platform_local::LocalAdNetwork net(clock_, queue_, settings);
      ad = net.createRewarded("unit");
      for (auto subscribe : {&core::ads::Rewarded::onLoaded, &core::ads::Rewarded::onOpening,
                             &core::ads::Rewarded::onUserEarnedReward, &core::ads::Rewarded::onClosed})
        ((*ad).*subscribe)([&handled](void*, const core::ads::EventArgs&) { ++handled; });
      for (int i = 0; i < 5; ++i) ad->load({});
      if (round % 2 == 0) {
        while (!ad->isLoaded()) std::this_thread::yield();
        ad->show();
        clock_.advance(settings.rewardedCountdown);
        net.tick();  // earned, raised on the worker
        net.fullScreenOverlay().press(1000, 100);  // closed, raised on the worker
      }
      if (round % 4 == 1) ad.reset();  // let go of before the network ends
    }
    queue_.drain();
    ad.reset();
    queue_.drain();
  }
  EXPECT_GT(handled, 0);
}

}  // namespace
