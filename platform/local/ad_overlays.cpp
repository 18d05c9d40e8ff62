#include "platform/local/ad_overlays.h"

#include <string>

#include "platform/local/draw_items.h"

namespace platform_local {
namespace {

constexpr const char* kBannerSprite = "house_banner";

constexpr core::Color kShade{0, 0, 0, 255};
constexpr core::Color kBannerBack{24, 24, 24, 255};
constexpr core::Color kButtonBack{255, 255, 255, 230};
constexpr core::Color kButtonDim{255, 255, 255, 110};
constexpr core::Color kInk{20, 20, 20, 255};
constexpr core::Color kWhite{255, 255, 255, 255};
constexpr core::Color kGold{255, 214, 90, 255};
constexpr core::Color kLabelBack{0, 0, 0, 130};
constexpr core::Color kCaptionBack{0, 0, 0, 150};

constexpr core::Rect kCloseButton = LocalAdNetwork::kCloseButton;
constexpr core::Rect kCountdown = LocalAdNetwork::kCountdown;

}  // namespace

void BannerOverlay::draw(core::DrawList& out) {
  for (const core::Rect& r : source_.visibleBanners()) {
    out.push_back(draw::fill(r, kBannerBack));
    out.push_back(draw::image(r, kBannerSprite));
  }
}

bool BannerOverlay::press(float x, float y) {
  for (const core::Rect& r : source_.visibleBanners())
    if (r.contains(x, y)) return true;
  return false;
}

void FullScreenOverlay::draw(core::DrawList& out) {
  const std::optional<AdOnScreen> up = source_.fullScreen();
  if (!up) return;
  const AdOnScreen& s = *up;
  const core::Rect whole{0, 0, core::kCanvasWidth, core::kCanvasHeight};
  out.push_back(draw::fill(whole, kShade));
  out.push_back(draw::image(whole, s.sprite));
  // The "AD" label, as wide as its word.
  const float labelW = 44 + 22 * static_cast<float>(s.texts.ad.size());
  const core::Rect label{24, 24, labelW, 64};
  out.push_back(draw::fill(label, kLabelBack));
  out.push_back(draw::text(label, kWhite, s.texts.ad, 32));
  const bool closeReady = !s.rewarded || s.earned;
  out.push_back(draw::fill(kCloseButton, closeReady ? kButtonBack : kButtonDim));
  out.push_back(draw::text(kCloseButton, kInk, "X", 76));
  if (!s.rewarded) return;
  // What the reward needs, then that it is in.
  const core::Rect caption{0, 1790, core::kCanvasWidth, 110};
  out.push_back(draw::fill(caption, kCaptionBack));
  core::DrawItem words = draw::text({30, caption.y, caption.w - 60, caption.h}, s.earned ? kGold : kWhite,
                                    s.earned ? s.texts.rewardEarned : s.texts.watchToEarn, s.earned ? 56 : 44);
  words.minFontSize = 30;
  out.push_back(std::move(words));
  if (!s.earned) {
    out.push_back(draw::fill(kCountdown, kLabelBack));
    out.push_back(draw::text(kCountdown, kWhite, std::to_string(s.secondsLeft), 72));
  }
}

bool FullScreenOverlay::press(float x, float y) {
  if (!source_.fullScreen()) return false;
  if (kCloseButton.contains(x, y)) source_.closeFullScreen();
  return true;
}

bool FullScreenOverlay::animating() const { return source_.fullScreen().has_value(); }

bool FullScreenOverlay::key(const core::InputEvent& e) {
  const std::optional<AdOnScreen> up = source_.fullScreen();
  if (!up) return false;
  using T = core::InputEvent::Type;
  const bool closeReady = !up->rewarded || up->earned;
  if (closeReady && (e.type == T::keyActivate || e.type == T::keyBack)) source_.closeFullScreen();
  return true;
}

}  // namespace platform_local
