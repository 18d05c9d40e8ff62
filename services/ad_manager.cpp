#include "services/ad_manager.h"

#include <string>

#include "build_settings.h"
#include "core/platform.h"
#include "localization/service_texts.h"
#include "services/event_manager.h"

namespace {

// Draws at or below this show no interstitial: 5 chances in 100.
constexpr int kInterstitialThreshold = 94;

const char* unitId(bool testing, const char* production, const char* test) { return testing ? test : production; }

}  // namespace

void adManager::RequestBanner(core::ads::Position adPosition) {
  destroyBanner();
  const char* unit = unitId(isTesting, build_settings::ad_units::production_banner, build_settings::ad_units::test_banner);
  core::ads::Sdk& sdk = core::adsSdk();
  const core::ads::Size size = sdk.anchoredAdaptiveBannerSize(core::ads::kFullWidth);
  bannerViewTop = sdk.createBanner(unit, size, adPosition);
  bannerViewTop->load(core::ads::Request{});
  bannerViewTop->show();
}

void adManager::destroyBanner() {
  // bannerViewTop keeps the destroyed banner until the next RequestBanner replaces it; hiding or
  // destroying it again fails inside the SDK, and that failure is of no interest.
  if (!bannerViewTop) return;
  try {
    bannerViewTop->hide();
    bannerViewTop->destroy();
  } catch (...) {
  }
}

void adManager::RequestInterstitial() {
  const char* unit =
      unitId(isTesting, build_settings::ad_units::production_interstitial, build_settings::ad_units::test_interstitial);
  interstitial = core::adsSdk().createInterstitial(unit);
  interstitial->load(core::ads::Request{});
  eventManager::eventAdRequested("interstitial");
}

void adManager::RequestRewardedVideo() {
  const char* unit = unitId(isTesting, build_settings::ad_units::production_rewarded, build_settings::ad_units::test_rewarded);
  if (closedUnpaidId == 0) closedUnpaid.reset();  // its late reward came: nothing more to hear
  if (rewardBasedVideo && rewardedSeen.shown && rewardedSeen.closed && !rewardedSeen.earned) {
    closedUnpaid = std::move(rewardBasedVideo);
    closedUnpaidId = rewardedSeen.id;
    closedUnpaidPurpose = rewardedSeen.purpose;
  }
  rewardedSeen = RewardedSeen{++lastRewardedId};
  rewardBasedVideo = core::adsSdk().createRewarded(unit);
  subscribe(*rewardBasedVideo, rewardedSeen.id);
  rewardBasedVideo->load(core::ads::Request{});
  eventManager::eventAdRequested("rewarded");
}

void adManager::subscribe(core::ads::Rewarded& ad, std::uint64_t id) {
  using core::ads::EventArgs;
  ad.onLoaded([id](void* sender, const EventArgs& args) {
    if (id == rewardedSeen.id) HandleRewardBasedVideoLoaded(sender, args);
  });
  ad.onOpening([id](void* sender, const EventArgs& args) {
    if (id != rewardedSeen.id) return;
    eventManager::eventAdShown("rewarded", rewardedSeen.purpose);
    HandleRewardBasedVideoOpened(sender, args);
  });
  ad.onUserEarnedReward([id](void* sender, const EventArgs& args) {
    if (id == rewardedSeen.id) {
      if (!rewardedSeen.earned) eventManager::eventAdCompleted("rewarded", rewardedSeen.purpose);
      rewardedSeen.earned = true;
      HandleUserEarnedReward(sender, args);
    } else if (id == closedUnpaidId) {
      // The late reward of an advertisement already closed: the next one's load has cleared the
      // close since, so it is set again with the reward, and the quiz controller pays.
      closedUnpaidId = 0;
      eventManager::eventAdCompleted("rewarded", closedUnpaidPurpose);
      HandleUserEarnedReward(sender, args);
      HandleRewardBasedVideoClosed(sender, args);
    }
  });
  ad.onClosed([id](void* sender, const EventArgs& args) {
    if (id != rewardedSeen.id) return;
    rewardedSeen.closed = true;
    ++closes;
    HandleRewardBasedVideoClosed(sender, args);
  });
}

void adManager::HandleRewardBasedVideoLoaded(void*, const core::ads::EventArgs&) {
  isRewarded = false;
  isClosed = false;
}

void adManager::HandleRewardBasedVideoOpened(void*, const core::ads::EventArgs&) {
  isRewarded = false;
  isClosed = false;
}

void adManager::HandleRewardBasedVideoClosed(void*, const core::ads::EventArgs&) { isClosed = true; }

void adManager::HandleUserEarnedReward(void*, const core::ads::EventArgs&) { isRewarded = true; }

void adManager::showReward() {
  if (isLoadedReward()) {
    // From this show on, a reward still owed for an earlier one would pay for this one's request.
    closedUnpaid.reset();
    closedUnpaidId = 0;
    rewardedSeen.shown = true;
    rewardedSeen.purpose = shownPurpose = isHint ? "hint" : "continue";
    rewardBasedVideo->show();
  } else {
    RequestRewardedVideo();
    // The tap is spent; the player learns why nothing showed.
    localization::showServiceNotice("rewardloading");
  }
}

// Before the first request of a format there is nothing to ask: not loaded.
bool adManager::isLoadedInterstitial() { return interstitial && interstitial->isLoaded(); }

bool adManager::isLoadedReward() { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

bool adManager::drawAboveThreshold() { return core::random().range(0, 100) > kInterstitialThreshold; }

void adManager::showInterstitial(const char* purpose) {
  // The format raises no events of its own: a loaded one is on screen as show() returns.
  eventManager::eventAdShown("interstitial", purpose);
  interstitial->show();
}

void adManager::showInGameGecis() {
  const bool chosen = drawAboveThreshold();  // drawn whether or not an interstitial is loaded
  if (chosen && isLoadedInterstitial()) showInterstitial("question");
}

void adManager::showMenuGecis() {
  const bool chosen = drawAboveThreshold();
  if (chosen && isLoadedInterstitial()) showInterstitial("menu");
}

void adManager::showEndGecis() {
  if (isLoadedInterstitial()) showInterstitial("game_over");
}

bool adManager::ShowAdsEnd() { return true; }

bool adManager::ShowAdsMenu() { return drawAboveThreshold(); }

bool adManager::ShowAdsInGame() { return drawAboveThreshold(); }

void adManager::resetForTests() {
  bannerViewTop.reset();
  interstitial.reset();
  rewardBasedVideo.reset();
  closedUnpaid.reset();
  closedUnpaidId = 0;
  closedUnpaidPurpose = shownPurpose = "";
  rewardedSeen = RewardedSeen{};
  closes = 0;
  isTesting = false;
  isRewarded = false;
  isClosed = false;
  isHint = false;
}
