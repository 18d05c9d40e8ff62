#include "platform/local/ad_overlays.h"

#include <algorithm>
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

// Where the banner's art (tools/gen_content/house_ads.cpp, 1080x170) leaves room for its words:
// the caption above the line of game names, between the ball and the button, and the button's
// label inside its pill. Each text keeps to one line, shrinking to its smallest size for a
// longer language; the smallest sizes still fit every translation (tests/app/overlay_shots_test).
constexpr float kBannerArtW = 1080, kBannerArtH = 170;
constexpr core::Rect kCaptionRoom{170, 26, 650, 74};
constexpr float kCaptionSize = 44, kCaptionSmallest = 28;
constexpr core::Rect kPlayRoom{870, 42, 160, 86};
constexpr float kPlaySize = 40, kPlaySmallest = 24;
// The art's words had a dark outline and drop shadow, which keep white words readable on the
// orange button and the light end of the gradient: dark copies under each text, moved by these
// offsets (in the art's pixels), draw both.
constexpr struct {
  float x, y;
} kDarkCopies[] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {3, 4}};

// `room` of the art, placed on the banner at `r`.
core::Rect onBanner(const core::Rect& r, const core::Rect& room) {
  const float sx = r.w / kBannerArtW, sy = r.h / kBannerArtH;
  return {r.x + room.x * sx, r.y + room.y * sy, room.w * sx, room.h * sy};
}

// One line of the banner's words, over its outline and shadow. Every copy has the same width,
// so each shrinks to the same size.
void bannerWords(core::DrawList& out, const core::Rect& r, const core::Rect& room, const std::string& words,
                 float size, float smallest) {
  const float scale = std::min(r.w / kBannerArtW, r.h / kBannerArtH);  // a narrow banner squeezes the art
  const core::Rect at = onBanner(r, room);
  const auto line = [&](float dx, float dy, core::Color color) {
    core::DrawItem d = draw::text({at.x + dx * scale, at.y + dy * scale, at.w, at.h}, color, words, size * scale);
    d.minFontSize = smallest * scale;
    out.push_back(std::move(d));
  };
  for (const auto& o : kDarkCopies) line(o.x, o.y, kInk);
  line(0, 0, kWhite);
}

}  // namespace

void BannerOverlay::draw(core::DrawList& out) {
  const std::vector<core::Rect> banners = source_.visibleBanners();
  if (banners.empty()) return;
  const LocalAdNetwork::Texts words = source_.bannerTexts();
  for (const core::Rect& r : banners) {
    out.push_back(draw::fill(r, kBannerBack));
    out.push_back(draw::image(r, kBannerSprite));
    bannerWords(out, r, kCaptionRoom, words.moreGames, kCaptionSize, kCaptionSmallest);
    bannerWords(out, r, kPlayRoom, words.play, kPlaySize, kPlaySmallest);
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
