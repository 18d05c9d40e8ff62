#pragma once
// adManager: the game's only way to the advertising SDK. A static facade: it keeps the one current
// banner, interstitial and rewarded advertisement, picks the unit id of each request, decides by
// chance whether an interstitial is shown at a transition ("Gecis"), and turns the rewarded
// advertisement's events into the three reward flags that the quiz controller polls.
//
// Every handler runs on the main thread: a backend whose SDK raises the rewarded events on
// another thread posts each handler call to core::mainQueue() (core/ads.h). So the flags are
// written and read on the main thread alone, and need no lock.
#include <cstdint>
#include <memory>

#include "core/ads.h"

namespace ad_manager_detail {
// What became of the current rewarded advertisement since its request, as its own events said.
struct RewardedSeen {
  std::uint64_t id = 0;  // the request it came from; 0 for none
  bool shown = false, earned = false, closed = false;
  const char* purpose = "";  // what it was shown for (analytics): "hint" or "continue"
};
}  // namespace ad_manager_detail

class adManager {
 public:
  // Reward flags. isRewarded and isClosed are written by the SDK's events; isHint only by the
  // quiz controller (true when the reward pays for a hint, false for a continue).
  static inline bool isRewarded = false;
  static inline bool isClosed = false;
  static inline bool isHint = false;
  // The closes of the rewarded advertisements, counted: the quiz controller tells a close it has
  // not yet seen by it, however the events fell into its frames (a close, the next load and the
  // next close may all come between two of them).
  static inline int closes = 0;

  // Replaces the banner: the current one is hidden and destroyed, then a new one of full screen
  // width is created at `adPosition`, loaded and shown.
  static void RequestBanner(core::ads::Position adPosition);
  // Hides and destroys the current banner; every failure (no banner, already destroyed) is
  // ignored.
  static void destroyBanner();
  // Makes a new interstitial and starts loading it; nothing is shown.
  static void RequestInterstitial();
  // Makes a new rewarded advertisement, subscribes the four handlers and starts loading it. The
  // handlers hear only the events of the advertisement they were subscribed for, while the
  // facade holds it: an SDK that still raises events of one let go of changes no flag. One that
  // was shown and closed before its reward is kept, not let go of, until the next one shows: a
  // reward its SDK reports late (some do, seconds after the close) sets both flags then, and is
  // paid like one reported in time.
  static void RequestRewardedVideo();

  // The rewarded advertisement's events. The arguments are ignored.
  static void HandleRewardBasedVideoLoaded(void* sender, const core::ads::EventArgs& args);
  static void HandleRewardBasedVideoOpened(void* sender, const core::ads::EventArgs& args);
  static void HandleRewardBasedVideoClosed(void* sender, const core::ads::EventArgs& args);
  static void HandleUserEarnedReward(void* sender, const core::ads::EventArgs& args);

  // Shows the rewarded advertisement when it is loaded; otherwise requests a new one and shows
  // nothing.
  static void showReward();
  static bool isLoadedInterstitial();
  static bool isLoadedReward();
  // What the rewarded advertisement shown last was shown for: "hint", "continue", or "" before any.
  static const char* rewardedPurpose() { return shownPurpose; }

  // Interstitial decisions. In game and in the menu: a draw of [0, 100) above 94 shows a loaded
  // interstitial (the number is drawn on every call). At the end of a game a loaded interstitial
  // is always shown.
  static void showInGameGecis();
  static void showMenuGecis();
  static void showEndGecis();

  // Back to the state of a fresh process: no advertisement objects, production unit ids, all
  // flags false. For tests, between cases.
  static void resetForTests();

 private:
  adManager() = default;

  // Deciders that give a verdict instead of showing anything; no flow calls them.
  static bool ShowAdsEnd();
  static bool ShowAdsMenu();
  static bool ShowAdsInGame();

  static bool drawAboveThreshold();

  // Selects the test unit ids instead of the production ones. Nothing in the game writes it.
  static inline bool isTesting = false;
  static inline std::unique_ptr<core::ads::Banner> bannerViewTop;
  static inline std::unique_ptr<core::ads::Interstitial> interstitial;
  static inline std::unique_ptr<core::ads::Rewarded> rewardBasedVideo;

  using RewardedSeen = ad_manager_detail::RewardedSeen;
  static inline RewardedSeen rewardedSeen;
  static inline std::uint64_t lastRewardedId = 0;
  // A shown advertisement closed before its reward, kept until the next show for a late one; its
  // id is 0 once that reward has come.
  static inline std::unique_ptr<core::ads::Rewarded> closedUnpaid;
  static inline std::uint64_t closedUnpaidId = 0;
  static inline const char* closedUnpaidPurpose = "";
  static inline const char* shownPurpose = "";
  // Shows a loaded interstitial; `purpose` says where, for analytics.
  static void showInterstitial(const char* purpose);
  static void subscribe(core::ads::Rewarded& ad, std::uint64_t id);

  // Tests reach the private deciders and isTesting through this.
  friend struct adManagerTestAccess;
};
