#include "platform/local/local_ad_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/trace.h"
#include "platform/local/ad_overlays.h"
#include "platform/local/worker.h"

namespace platform_local {

using core::ads::Handler;

namespace {

enum class Format { banner, interstitial, rewarded };

const char* formatName(Format f) {
  switch (f) {
    case Format::banner: return "banner";
    case Format::interstitial: return "interstitial";
    case Format::rewarded: return "rewarded";
  }
  return "?";
}

enum class Event { loaded, opening, earned, closed };

const char* eventName(Event e) {
  switch (e) {
    case Event::loaded: return "loaded";
    case Event::opening: return "opening";
    case Event::earned: return "earned";
    case Event::closed: return "closed";
  }
  return "?";
}

// The house art of the full-screen formats (the banner's: platform/local/ad_overlays.cpp).
constexpr const char* kInterstitialSprites[] = {"house_interstitial_1", "house_interstitial_2"};
constexpr const char* kRewardedSprite = "house_rewarded";

// Adaptive banner height: 170 canvas pixels at the full 1080, proportional below, within bounds.
constexpr int kBannerHeightPerWidth108 = 17;
constexpr int kMinBannerHeight = 50;
constexpr int kMaxBannerHeight = 256;

}  // namespace

// One advertisement object, shared between the object the facade holds, the network's lists and
// the worker's pending work, so that whichever ends last frees it.
struct AdState {
  AdState(Format f, std::string u) : format(f), unit(std::move(u)) {}

  const Format format;
  const std::string unit;
  std::atomic<bool> loaded{false};
  std::atomic<bool> released{false};      // the facade let go of its object
  std::atomic<std::uint64_t> loadSeq{0};  // the request a completion must belong to

  // Banner, main thread only.
  core::ads::Size size;
  core::ads::Position position = core::ads::Position::bottom;
  bool shown = false;
  bool destroyed = false;

  // Guards a load's completion against a newer request, and the rewarded handlers, which the
  // worker reads.
  std::mutex mutex;
  Handler onLoaded, onOpening, onEarned, onClosed;
};

struct LocalAdNetwork::Impl final : AdOverlaySource {
  Impl(core::Clock& c, core::MainQueue& q, const Settings& s)
      : clock(c), queue(q), settings(s), fill(s.fill), rng(std::random_device{}()) {}

  // --- loads ---------------------------------------------------------------------------------

  void load(const std::shared_ptr<AdState>& ad) {
    trace(ad->format, "load");
    std::uint64_t seq;
    {
      std::lock_guard lock(ad->mutex);
      seq = ++ad->loadSeq;
      ad->loaded = false;
    }
    const bool filled = fill.load();
    if (settings.deterministic) {
      pendingLoads.push_back({ad, seq, filled});
      return;
    }
    const auto lo = std::min(settings.minLoadDelay, settings.maxLoadDelay);
    const auto hi = std::max(settings.minLoadDelay, settings.maxLoadDelay);
    std::uniform_int_distribution<long long> dist(lo.count(), hi.count());
    const std::chrono::milliseconds delay(dist(rng));
    worker.post([this, ad, seq, filled] { completeLoad(ad, seq, filled); }, delay);
  }

  // Worker (window mode, every format; deterministic mode, rewarded) or main thread
  // (deterministic mode, banner and interstitial).
  void completeLoad(const std::shared_ptr<AdState>& ad, std::uint64_t seq, bool filled) {
    {
      std::lock_guard lock(ad->mutex);
      if (ad->released || ad->loadSeq != seq || !filled) return;
      ad->loaded = true;
    }
    if (ad->format == Format::rewarded) raise(ad, Event::loaded);
    else if (!settings.deterministic) queue.post([] {});  // wakes the window to draw the banner
  }

  // --- events ----------------------------------------------------------------------------------

  // Worker thread: raises `e`, unless the facade let the object go. The handler subscribed to it
  // runs on the main thread: the call is posted to the main queue, which wakes the window, and
  // it is dropped there if the facade has let the object go meanwhile.
  void raise(const std::shared_ptr<AdState>& ad, Event e) {
    Handler handler;
    {
      std::lock_guard lock(ad->mutex);
      if (ad->released) return;
      switch (e) {
        case Event::loaded: handler = ad->onLoaded; break;
        case Event::opening: handler = ad->onOpening; break;
        case Event::earned: handler = ad->onEarned; break;
        case Event::closed: handler = ad->onClosed; break;
      }
    }
    {
      std::lock_guard lock(traceMutex);
      raisedEvents.push_back(std::string("rewarded event ") + eventName(e));
    }
    queue.post([ad, handler = std::move(handler)] {
      if (handler && !ad->released) handler(ad.get(), core::ads::EventArgs{});
    });
  }

  // Main thread: raises `e` on the worker. In deterministic mode, or when asked to, waits until
  // it has been raised and writes out its trace line at once.
  void raiseFromWorker(const std::shared_ptr<AdState>& ad, Event e, bool wait = false) {
    if (wait || settings.deterministic) {
      worker.runAndWait([this, &ad, e] { raise(ad, e); });
      flushEvents();
    } else {
      worker.post([this, ad, e] { raise(ad, e); });
    }
  }

  // Main thread.
  void flushEvents() {
    std::vector<std::string> lines;
    {
      std::lock_guard lock(traceMutex);
      lines.swap(raisedEvents);
    }
    for (const std::string& line : lines) core::trace("ads", line);
  }

  // --- the screen --------------------------------------------------------------------------------

  struct OnScreen {
    std::shared_ptr<AdState> ad;
    core::Micros shownAt = 0;
    bool earned = false;
    const char* sprite = nullptr;
    Texts texts;
  };

  Texts currentTexts() const { return textSource ? textSource() : Texts{}; }

  void showInterstitial(const std::shared_ptr<AdState>& ad) {
    trace(Format::interstitial, "show");
    if (!ad->loaded || screen) return;
    ad->loaded = false;  // shown once: a new request makes the next one
    const char* sprite = kInterstitialSprites[interstitialShows++ % 2];
    if (settings.deterministic) return;  // closes by itself as it is shown
    screen = OnScreen{ad, clock.now(), false, sprite, currentTexts()};
  }

  void showRewarded(const std::shared_ptr<AdState>& ad) {
    trace(Format::rewarded, "show");
    if (!ad->loaded || screen) return;
    ad->loaded = false;
    screen = OnScreen{ad, clock.now(), false, kRewardedSprite, currentTexts()};
    raiseFromWorker(ad, Event::opening);
  }

  bool rewardedOnScreen() const { return screen && screen->ad->format == Format::rewarded; }

  void earn(bool wait) {
    screen->earned = true;
    raiseFromWorker(screen->ad, Event::earned, wait);
  }

  void close(bool wait) {
    OnScreen was = std::move(*screen);
    screen.reset();
    if (was.ad->format == Format::rewarded) raiseFromWorker(was.ad, Event::closed, wait);
  }

  std::optional<core::Micros> awaySince;  // the player cannot see the screen since then

  // How long the advertisement on screen has been watched.
  core::Micros watched() const { return (awaySince ? std::max(*awaySince, screen->shownAt) : clock.now()) - screen->shownAt; }

  void setAway(bool away) {
    if (away && !awaySince) awaySince = clock.now();
    if (away || !awaySince) return;
    if (screen) screen->shownAt += clock.now() - std::max(*awaySince, screen->shownAt);
    awaySince.reset();
  }

  // Whole seconds left of the rewarded countdown, at least 1 until it has earned.
  int secondsLeft() const {
    const core::Micros left = settings.rewardedCountdown - watched();
    return std::max(1, static_cast<int>((left + 999'999) / 1'000'000));
  }

  void tick() {
    if (settings.deterministic) {
      std::vector<PendingLoad> due;
      due.swap(pendingLoads);
      for (PendingLoad& p : due) {
        if (p.ad->format == Format::rewarded) {
          worker.runAndWait([this, &p] { completeLoad(p.ad, p.seq, p.filled); });
        } else {
          completeLoad(p.ad, p.seq, p.filled);
        }
      }
    } else if (rewardedOnScreen() && !screen->earned && !awaySince && watched() >= settings.rewardedCountdown) {
      earn(false);
    }
    std::erase_if(banners, [](const std::weak_ptr<AdState>& w) {
      auto b = w.lock();
      return !b || b->released || b->destroyed;
    });
    flushEvents();
  }

  void trace(Format f, const char* call, const std::string& unit = {}) {
    std::string line = std::string(formatName(f)) + " " + call;
    if (!unit.empty()) line += " " + unit;
    core::trace("ads", line);
  }

  // --- overlays ----------------------------------------------------------------------------------

  static core::Rect bannerRect(const AdState& b) {
    const float w = static_cast<float>(b.size.width), h = static_cast<float>(b.size.height);
    const float x = (core::kCanvasWidth - w) / 2;
    const float y = b.position == core::ads::Position::bottom ? core::kCanvasHeight - h : 0;
    return {x, y, w, h};
  }

  // The banners that show something now.
  template <class Fn>
  void forEachVisibleBanner(Fn&& fn) {
    for (auto& w : banners)
      if (auto b = w.lock(); b && !b->released && !b->destroyed && b->shown && b->loaded) fn(*b);
  }

  // What the overlays draw (platform/local/ad_overlays.h).
  std::vector<core::Rect> visibleBanners() override {
    std::vector<core::Rect> out;
    forEachVisibleBanner([&](const AdState& b) { out.push_back(bannerRect(b)); });
    return out;
  }

  LocalAdNetwork::Texts bannerTexts() override { return currentTexts(); }

  std::optional<AdOnScreen> fullScreen() override {
    if (!screen) return std::nullopt;
    const bool rewarded = screen->ad->format == Format::rewarded;
    return AdOnScreen{screen->sprite, screen->texts, rewarded, screen->earned, rewarded && !screen->earned ? secondsLeft() : 0};
  }

  void closeFullScreen() override {
    if (screen) close(false);
  }

  // --- state -------------------------------------------------------------------------------------

  struct PendingLoad {
    std::shared_ptr<AdState> ad;
    std::uint64_t seq;
    bool filled;
  };

  core::Clock& clock;
  core::MainQueue& queue;  // any thread may post
  const Settings settings;
  std::atomic<bool> fill;
  std::mt19937 rng;
  std::vector<std::weak_ptr<AdState>> banners;  // main thread
  std::vector<PendingLoad> pendingLoads;        // main thread, deterministic mode
  std::optional<OnScreen> screen;               // main thread
  int interstitialShows = 0;
  std::mutex traceMutex;
  std::vector<std::string> raisedEvents;  // worker writes, main thread writes out
  BannerOverlay bannerOverlay{*this};
  FullScreenOverlay fullScreenOverlay{*this};
  std::function<Texts()> textSource;  // main thread
  Worker worker;  // last: stopped and joined first, while everything its work touches still exists
};

namespace {

// The facade keeps its objects in statics that may outlive the network (the process ends, or a
// new game replaces the platform): every call first checks that the network is still there. A
// gone network answers "not loaded" and does nothing, a destroyed banner still throws.
using NetRef = std::weak_ptr<LocalAdNetwork::Impl>;

class LocalBanner final : public core::ads::Banner {
 public:
  LocalBanner(NetRef net, std::shared_ptr<AdState> ad) : net_(std::move(net)), ad_(std::move(ad)) {}
  ~LocalBanner() override { ad_->released = true; }
  void load(const core::ads::Request&) override {
    auto net = net_.lock();
    if (!net) return;
    if (ad_->destroyed) {
      net->trace(Format::banner, "load");
      return;
    }
    net->load(ad_);
  }
  void show() override {
    auto net = net_.lock();
    if (!net) return;
    net->trace(Format::banner, "show");
    if (!ad_->destroyed) ad_->shown = true;
  }
  void hide() override {
    auto net = net_.lock();
    if (net) net->trace(Format::banner, "hide");
    if (ad_->destroyed || !net) throw std::runtime_error("banner: hide after destroy");
    ad_->shown = false;
  }
  void destroy() override {
    auto net = net_.lock();
    if (net) net->trace(Format::banner, "destroy");
    if (ad_->destroyed || !net) throw std::runtime_error("banner: destroyed twice");
    ad_->destroyed = true;
    ad_->shown = false;
  }

 private:
  NetRef net_;
  std::shared_ptr<AdState> ad_;
};

class LocalInterstitial final : public core::ads::Interstitial {
 public:
  LocalInterstitial(NetRef net, std::shared_ptr<AdState> ad) : net_(std::move(net)), ad_(std::move(ad)) {}
  ~LocalInterstitial() override { ad_->released = true; }
  void load(const core::ads::Request&) override {
    if (auto net = net_.lock()) net->load(ad_);
  }
  bool isLoaded() const override {
    auto net = net_.lock();
    if (!net) return false;
    net->trace(Format::interstitial, "loaded");
    return ad_->loaded;
  }
  void show() override {
    if (auto net = net_.lock()) net->showInterstitial(ad_);
  }

 private:
  NetRef net_;
  std::shared_ptr<AdState> ad_;
};

class LocalRewarded final : public core::ads::Rewarded {
 public:
  LocalRewarded(NetRef net, std::shared_ptr<AdState> ad) : net_(std::move(net)), ad_(std::move(ad)) {}
  ~LocalRewarded() override {
    // After this no handler runs: the worker checks `released` under the same lock before it posts
    // one, and the main queue again before it runs it.
    std::lock_guard lock(ad_->mutex);
    ad_->released = true;
    ad_->onLoaded = ad_->onOpening = ad_->onEarned = ad_->onClosed = nullptr;
  }
  void onLoaded(Handler h) override { subscribe(ad_->onLoaded, std::move(h)); }
  void onOpening(Handler h) override { subscribe(ad_->onOpening, std::move(h)); }
  void onUserEarnedReward(Handler h) override { subscribe(ad_->onEarned, std::move(h)); }
  void onClosed(Handler h) override { subscribe(ad_->onClosed, std::move(h)); }
  void load(const core::ads::Request&) override {
    if (auto net = net_.lock()) net->load(ad_);
  }
  bool isLoaded() const override {
    auto net = net_.lock();
    if (!net) return false;
    net->trace(Format::rewarded, "loaded");
    return ad_->loaded;
  }
  void show() override {
    if (auto net = net_.lock()) net->showRewarded(ad_);
  }

 private:
  void subscribe(Handler& slot, Handler h) {
    std::lock_guard lock(ad_->mutex);
    slot = std::move(h);
  }
  NetRef net_;
  std::shared_ptr<AdState> ad_;
};

}  // namespace

LocalAdNetwork::LocalAdNetwork(core::Clock& clock, core::MainQueue& queue, bool deterministic)
    : LocalAdNetwork(clock, queue, [&] {
        Settings s;
        s.deterministic = deterministic;
        return s;
      }()) {}

LocalAdNetwork::LocalAdNetwork(core::Clock& clock, core::MainQueue& queue, const Settings& settings)
    : impl_(std::make_shared<Impl>(clock, queue, settings)) {}

LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::setTextSource(std::function<Texts()> source) { impl_->textSource = std::move(source); }

core::ads::Size LocalAdNetwork::anchoredAdaptiveBannerSize(int width) {
  const int w = (width == core::ads::kFullWidth || width <= 0 || width > core::kCanvasWidth) ? core::kCanvasWidth : width;
  const int h = std::clamp((w * kBannerHeightPerWidth108 + 54) / 108, kMinBannerHeight, kMaxBannerHeight);
  return {w, h};
}

std::unique_ptr<core::ads::Banner> LocalAdNetwork::createBanner(const std::string& unitId, core::ads::Size size,
                                                                core::ads::Position position) {
  impl_->trace(Format::banner, "create", unitId);
  auto ad = std::make_shared<AdState>(Format::banner, unitId);
  ad->size = size;
  ad->position = position;
  impl_->banners.push_back(ad);
  return std::make_unique<LocalBanner>(impl_, std::move(ad));
}

std::unique_ptr<core::ads::Interstitial> LocalAdNetwork::createInterstitial(const std::string& unitId) {
  impl_->trace(Format::interstitial, "create", unitId);
  return std::make_unique<LocalInterstitial>(impl_, std::make_shared<AdState>(Format::interstitial, unitId));
}

std::unique_ptr<core::ads::Rewarded> LocalAdNetwork::createRewarded(const std::string& unitId) {
  impl_->trace(Format::rewarded, "create", unitId);
  return std::make_unique<LocalRewarded>(impl_, std::make_shared<AdState>(Format::rewarded, unitId));
}

void LocalAdNetwork::tick() { impl_->tick(); }

void LocalAdNetwork::setAway(bool away) { impl_->setAway(away); }

bool LocalAdNetwork::away() const { return impl_->awaySince.has_value(); }

void LocalAdNetwork::setFill(bool fill) { impl_->fill = fill; }

bool LocalAdNetwork::fill() const { return impl_->fill; }

bool LocalAdNetwork::rewardedOnScreen() const { return impl_->rewardedOnScreen(); }

bool LocalAdNetwork::fullScreenOnScreen() const { return impl_->screen.has_value(); }

void LocalAdNetwork::scriptEarn() {
  if (impl_->rewardedOnScreen() && !impl_->screen->earned) impl_->earn(true);
}

void LocalAdNetwork::scriptClose() {
  if (impl_->rewardedOnScreen()) impl_->close(true);
}

core::Overlay& LocalAdNetwork::bannerOverlay() { return impl_->bannerOverlay; }

core::Overlay& LocalAdNetwork::fullScreenOverlay() { return impl_->fullScreenOverlay; }

void LocalAdNetwork::waitForWorker() { impl_->worker.waitIdle(); }

}  // namespace platform_local
