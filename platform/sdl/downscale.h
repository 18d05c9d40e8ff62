#pragma once
// Pictures made smaller without a full-size copy: each pixel of the result is the average of the
// source pixels it covers (a box filter). The filter takes the source a row at a time, so a
// picture can be scaled as it is decoded (platform/sdl/png_rows.h) or read in place from a
// decoded surface: a 1080x1920 advertisement decodes to 6 MB of RGB, and converting it to 32-bit
// colour first, as SDL's own stretch requires, would hold another 8 MB at the same moment.
#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

struct PixelSize {
  int w = 0, h = 0;
};

// The least size, keeping the picture's shape, that still covers boxWidth x boxHeight; the
// picture's own size when that is no larger.
PixelSize coverSize(int width, int height, int boxWidth, int boxHeight);

// The part of a width x height picture, around its centre, that has the shape of boxWidth x
// boxHeight and is as large as the picture allows: what a picture drawn to cover the box shows.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelRect coverCrop(int width, int height, int boxWidth, int boxHeight);

// Averages rows of RGBA bytes (sourceWidth pixels each, sourceHeight of them, in order) into a
// width x height ARGB8888 surface.
class BoxFilter {
 public:
  // width and height: at least 1 and no larger than the source's. ok() is false when the surface
  // cannot be made.
  BoxFilter(int sourceWidth, int sourceHeight, int width, int height);
  bool ok() const { return out_ != nullptr; }
  // The next source row: sourceWidth pixels of R, G, B, A bytes.
  void addRow(const std::uint8_t* rgba);
  // The result, once every source row is in.
  SurfacePtr take();

 private:
  void finishRow();

  int sourceHeight_, width_, height_;  // the source width is only in columns_
  int sourceRow_ = 0, row_ = 0, rowEnd_ = 0;  // the result row being summed and its last source row
  std::vector<int> columns_;                   // source columns [columns_[i], columns_[i + 1]) make column i
  std::vector<std::uint32_t> sums_;
  SurfacePtr out_;
};

// `source` averaged down to width x height (each at least 1 and no larger than the source's),
// as ARGB8888. Sources of 3 or 4 bytes a pixel are read in place; others are converted first.
// null when a surface cannot be made.
SurfacePtr downscale(SDL_Surface* source, int width, int height);

}  // namespace platform_sdl
