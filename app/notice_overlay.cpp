/*
 * Keeps one text with its end time and draws it as a bordered box until then. Expiry does not
 * clear the text: drawing and endsAt both ask shown(), which compares with the clock.
 */
#include "app/notice_overlay.h"

#include <cmath>

namespace app {

void NoticeOverlay::show(std::string text, double seconds) {
  text_ = std::move(text);
  // Seconds are rounded to whole microseconds: 2.5 adds 2500000.
  until_ = clock_.now() + static_cast<core::Micros>(std::llround(seconds * 1e6));
}

bool NoticeOverlay::shown() const { return !text_.empty() && clock_.now() < until_; }

std::optional<core::Micros> NoticeOverlay::endsAt() const {
  if (!shown()) return std::nullopt;
  return until_;
}

void NoticeOverlay::draw(core::DrawList& out) {
  if (!shown()) return;
  const core::Rect r = kArea;
  const float edge = 6;
  // Drawn first and 6 larger on each side, so the dark box over it leaves a border.
  out.push_back({core::DrawItem::Kind::fill, {r.x - edge, r.y - edge, r.w + 2 * edge, r.h + 2 * edge},
                 {255, 214, 0, 255}, {}, {}, 0, {}});
  out.push_back({core::DrawItem::Kind::fill, r, {16, 24, 32, 240}, {}, {}, 0, {}});
  out.push_back({core::DrawItem::Kind::text, {r.x + 16, r.y + 10, r.w - 32, r.h - 20}, {255, 255, 255, 255}, {},
                 text_, 40, core::Align::center});
}

}  // namespace app
