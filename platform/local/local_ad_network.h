#pragma once
// The embedded ad network: house advertisements behind the advertising SDK's interface.
//
// Loads. A load request completes after a short delay on the network's worker thread (window
// mode), or at the next tick() (deterministic mode, for headless runs and tests). With fill off a
// request completes without an advertisement: it never reports loaded. Fill is taken when the
// request is made.
//
// Formats on screen. The banner is a strip of the canvas' width at the bottom (or top); the
// interstitial and the rewarded advertisement are full-screen overlays with a close button. The
// rewarded one counts down (5 s by default) and earns its reward when the countdown ends; closing
// it before that earns nothing. In deterministic mode an interstitial closes by itself as it is
// shown, and a rewarded advertisement stays on screen until scriptEarn()/scriptClose() say what
// the viewer does; its countdown never earns by itself there.
//
// Threads. Every call (the SDK's, tick(), the overlays', the scripting calls) is made on the main
// thread. The rewarded events (loaded, opening, earned, closed) are raised on the worker thread,
// which posts each subscribed handler to the main queue: the handlers run on the main thread, at
// the start of the next frame, and the post wakes a window that sleeps. A load of the other
// formats that completes on the worker posts an empty closure, so the banner is drawn. In
// deterministic mode the network waits until the worker has raised them, so a run repeats
// exactly.
//
// Trace ("ads" kind), on the main thread only:
//   "FORMAT CALL [UNIT]" for each call into the SDK: FORMAT banner|interstitial|rewarded, CALL
//     create|load|show|hide|destroy|loaded ("loaded" is the isLoaded query), UNIT on create.
//   "rewarded event loaded|opening|earned|closed" for each event raised. The worker records these
//     and the main thread writes them out: in tick(), and in deterministic mode right after the
//     wait for the worker, so they follow the call that caused them.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/ads.h"
#include "core/clock.h"
#include "core/draw.h"
#include "core/main_queue.h"

namespace platform_local {

class LocalAdNetwork final : public core::ads::Sdk {
 public:
  struct Settings {
    bool deterministic = false;
    // Window mode: how long a load takes, drawn evenly from this range.
    std::chrono::milliseconds minLoadDelay{300};
    std::chrono::milliseconds maxLoadDelay{800};
    // How long a rewarded advertisement plays before it earns, on the clock given.
    core::Micros rewardedCountdown = 5'000'000;
    bool fill = true;
  };

  // The close button of the full-screen formats, in canvas coordinates; the rewarded
  // countdown sits to its left, clear of the "AD" label in the top left corner.
  static constexpr core::Rect kCloseButton{896, 32, 152, 152};  // at least 48 CSS px on a 360 px wide phone
  static constexpr core::Rect kCountdown{756, 40, 132, 132};

  // The words the advertisements show, in the player's language: the full-screen formats' and
  // the house banner's (its art carries only the game names, which stay as they are).
  struct Texts {
    std::string ad = "AD";
    std::string rewardEarned = "Reward earned";
    std::string watchToEarn = "Watch to the end to earn the reward";
    std::string moreGames = "More games from our studio";  // the banner's caption
    std::string play = "PLAY";                             // the banner's button
  };

  // `clock` times the rewarded countdown in window mode; it is read on the main thread only.
  // `queue` takes the rewarded handlers' calls from the worker; it must outlive the network.
  LocalAdNetwork(core::Clock& clock, core::MainQueue& queue, bool deterministic);
  LocalAdNetwork(core::Clock& clock, core::MainQueue& queue, const Settings& settings);
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  // The SDK.
  core::ads::Size anchoredAdaptiveBannerSize(int width) override;
  std::unique_ptr<core::ads::Banner> createBanner(const std::string& unitId, core::ads::Size size,
                                                  core::ads::Position position) override;
  std::unique_ptr<core::ads::Interstitial> createInterstitial(const std::string& unitId) override;
  std::unique_ptr<core::ads::Rewarded> createRewarded(const std::string& unitId) override;

  // Asked each time a full-screen advertisement shows (one on screen keeps its words), and at
  // every frame a banner is drawn (so it speaks a language chosen meanwhile at once); until it
  // is set the words are English.
  void setTextSource(std::function<Texts()> source);

  // Once per frame, before the scene's frame: completes due loads (deterministic mode), ends the
  // rewarded countdown (window mode) and writes out the events the worker raised.
  void tick();

  // While the player cannot see the screen (a page in a background tab), the rewarded countdown
  // holds: the reward is earned by watching it, as a phone's advertisement pauses with its app.
  void setAway(bool away);
  bool away() const;

  // Whether the next load requests find an advertisement.
  void setFill(bool fill);
  bool fill() const;

  // A rewarded advertisement covers the screen: the app takes no taps for the scene meanwhile.
  bool rewardedOnScreen() const;
  // An interstitial or a rewarded advertisement covers the screen.
  bool fullScreenOnScreen() const;

  // Scripting (headless): the viewer of the rewarded advertisement on screen earns the reward, or
  // closes it. Each raises its event on the worker and returns once it has been raised. Nothing
  // happens when no rewarded advertisement is on screen (or, for scriptEarn, it has earned).
  void scriptEarn();
  void scriptClose();

  // The banner strip; it takes presses on itself.
  core::Overlay& bannerOverlay();
  // The interstitial and the rewarded advertisement; while one is up it takes every press, and
  // its close button closes it.
  core::Overlay& fullScreenOverlay();

  // Returns once the worker has nothing queued or running (tests, with short load delays).
  void waitForWorker();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;  // shared only so that the advertisement objects can tell it is gone
};

}  // namespace platform_local
