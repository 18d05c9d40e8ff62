#pragma once
// Where the 1080x1920 canvas sits in an output of any size: scaled to fit, aspect kept, centred,
// with black bars on the two sides that are left over. Drawing maps canvas rects to output
// pixels; input maps window pixels back to the canvas.
#include <SDL_rect.h>

#include "core/draw.h"

namespace platform_sdl {

struct Point {
  float x = 0, y = 0;
};

class Letterbox {
 public:
  Letterbox() : Letterbox(core::kCanvasWidth, core::kCanvasHeight) {}
  Letterbox(int outputWidth, int outputHeight);

  float scale() const { return scale_; }
  int outputWidth() const { return outW_; }
  int outputHeight() const { return outH_; }
  // The part of the output the canvas covers, in whole pixels.
  SDL_Rect canvasArea() const;

  Point toCanvas(float outputX, float outputY) const;
  Point toOutput(float canvasX, float canvasY) const;
  // A canvas rect in output pixels, edges rounded so that rects sharing an edge on the canvas
  // share it on the output too (no seams, no overlap).
  SDL_Rect toOutput(const core::Rect& canvas) const;

 private:
  int outW_, outH_;
  float scale_, offX_, offY_;
};

}  // namespace platform_sdl
