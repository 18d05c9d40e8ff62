/*
 * Fits the canvas into the output with one scale and two offsets, fixed at construction; both
 * directions of mapping use them, so they undo each other.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform_sdl {

// Sizes below 1 become 1, which keeps the scale above zero for the division in toCanvas().
Letterbox::Letterbox(int outputWidth, int outputHeight)
    : outW_(std::max(outputWidth, 1)), outH_(std::max(outputHeight, 1)) {
  scale_ = std::min(static_cast<float>(outW_) / core::kCanvasWidth, static_cast<float>(outH_) / core::kCanvasHeight);
  offX_ = (outW_ - core::kCanvasWidth * scale_) / 2;
  offY_ = (outH_ - core::kCanvasHeight * scale_) / 2;
}

SDL_Rect Letterbox::canvasArea() const { return toOutput(core::Rect{0, 0, core::kCanvasWidth, core::kCanvasHeight}); }

Point Letterbox::toCanvas(float outputX, float outputY) const {
  return {(outputX - offX_) / scale_, (outputY - offY_) / scale_};
}

Point Letterbox::toOutput(float canvasX, float canvasY) const {
  return {offX_ + canvasX * scale_, offY_ + canvasY * scale_};
}

SDL_Rect Letterbox::toOutput(const core::Rect& r) const {
  const Point a = toOutput(r.x, r.y), b = toOutput(r.x + r.w, r.y + r.h);
  const int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
  const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
  // The size is the difference of the rounded edges: at scale 0.5 without offset, x 3 and width 5
  // give edges 2 and 4, so width 2.
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform_sdl
