#pragma once
// What the embedded ad network puts on screen: the banner strip (the house art and, over it, its
// caption and button label in the player's language) and the full-screen formats (the house art,
// the "AD" label, the close button, the rewarded countdown and its caption), laid out on the
// canvas. The network (local_ad_network.cpp) says what is up; these draw it and take the
// player's presses and keys.
#include <optional>
#include <vector>

#include "core/draw.h"
#include "platform/local/local_ad_network.h"

namespace platform_local {

// A full-screen advertisement as it stands this frame.
struct AdOnScreen {
  const char* sprite = nullptr;
  LocalAdNetwork::Texts texts;
  bool rewarded = false;
  bool earned = false;  // a rewarded one that has earned: it may be closed now
  int secondsLeft = 0;  // of a rewarded one's countdown, while it has not earned
};

// The network, as the overlays read it (on the main thread).
class AdOverlaySource {
 public:
  virtual ~AdOverlaySource() = default;
  virtual std::vector<core::Rect> visibleBanners() = 0;
  // The words to draw on the banners this frame.
  virtual LocalAdNetwork::Texts bannerTexts() = 0;
  virtual std::optional<AdOnScreen> fullScreen() = 0;
  virtual void closeFullScreen() = 0;
};

class BannerOverlay final : public core::Overlay {
 public:
  explicit BannerOverlay(AdOverlaySource& source) : source_(source) {}
  void draw(core::DrawList& out) override;
  bool press(float x, float y) override;

 private:
  AdOverlaySource& source_;
};

class FullScreenOverlay final : public core::Overlay {
 public:
  explicit FullScreenOverlay(AdOverlaySource& source) : source_(source) {}
  void draw(core::DrawList& out) override;
  // While up it takes every press; one on the close button closes it (a rewarded one before it
  // has earned closes early, earning nothing).
  bool press(float x, float y) override;
  bool animating() const override;
  // While up it takes every key. Once it may be closed (an interstitial at once, a rewarded one
  // when it has earned), Enter (its one control, the close button) and Esc close it.
  bool key(const core::InputEvent& e) override;

 private:
  AdOverlaySource& source_;
};

}  // namespace platform_local
