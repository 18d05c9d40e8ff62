/*
 * Shrinks images by averaging blocks of source pixels, and works out the size or crop with which
 * an image covers a box. downscale unpacks each source row to RGBA bytes and feeds it to a
 * BoxFilter, which adds the rows up and writes one result row whenever a block is complete. Rows
 * must come from top to bottom, and take gives the surface only after the last one.
 */
#include "platform/sdl/downscale.h"

#include <algorithm>

namespace platform_sdl {

// The larger of the two ratios makes both sides reach the box. For 333x200 in a 100x100 box, k is
// 0.5 and the result 167x100: adding 0.999 rounds 166.5 up, so no side falls short by a fraction.
// An image is never enlarged.
PixelSize coverSize(int width, int height, int boxWidth, int boxHeight) {
  if (width < 1 || height < 1) return {width, height};
  const double k = std::max(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
  if (k >= 1.0) return {width, height};
  return {std::clamp(static_cast<int>(width * k + 0.999), 1, width),
          std::clamp(static_cast<int>(height * k + 0.999), 1, height)};
}

// Compares the two shapes by cross-multiplying, in 64 bits because the products can exceed an int.
// For 400x200 and a 100x100 box, 40000 > 20000, so the width is cut to 200 and the crop starts at
// x = 100.
PixelRect coverCrop(int width, int height, int boxWidth, int boxHeight) {
  if (width < 1 || height < 1 || boxWidth < 1 || boxHeight < 1) return {0, 0, std::max(width, 0), std::max(height, 0)};
  // Wider than the box: the full height, the middle columns; taller: the full width, the middle rows.
  const std::int64_t across = static_cast<std::int64_t>(width) * boxHeight, down = static_cast<std::int64_t>(height) * boxWidth;
  if (across > down) {
    const int w = std::clamp(static_cast<int>((static_cast<std::int64_t>(height) * boxWidth + boxHeight / 2) / boxHeight), 1, width);
    return {(width - w) / 2, 0, w, height};
  }
  const int h = std::clamp(static_cast<int>((static_cast<std::int64_t>(width) * boxHeight + boxWidth / 2) / boxWidth), 1, height);
  return {0, (height - h) / 2, width, h};
}

namespace {

// The source position where block i begins. Five pixels split into two give the edges 0, 2 and 5,
// so blocks differ in size but leave no gap or overlap. With result no larger than source, each
// block has at least one pixel.
int split(int i, int source, int result) {
  return static_cast<int>(static_cast<std::int64_t>(i) * source / result);
}

}  // namespace

BoxFilter::BoxFilter(int sourceWidth, int sourceHeight, int width, int height)
    : sourceHeight_(sourceHeight), width_(width), height_(height) {
  // Refusing to enlarge keeps blocks from being empty, which would make finishRow divide by zero.
  // out_ stays null then, and addRow does nothing.
  if (width < 1 || height < 1 || width > sourceWidth || height > sourceHeight) return;
  // One entry more than there are columns, so that columns_[i + 1] is also the end of the last
  // block.
  columns_.resize(static_cast<std::size_t>(width) + 1);
  for (int i = 0; i <= width; ++i) columns_[i] = split(i, sourceWidth, width);
  sums_.assign(static_cast<std::size_t>(width) * 4, 0u);
  rowEnd_ = split(1, sourceHeight, height);
  out_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
}

// Expects a full source row, four bytes a pixel in the order R, G, B, A. The sums have 32 bits,
// enough for blocks of about 16.8 million pixels.
void BoxFilter::addRow(const std::uint8_t* rgba) {
  if (!out_ || sourceRow_ >= sourceHeight_) return;
  for (int i = 0; i < width_; ++i) {
    std::uint32_t* s = &sums_[static_cast<std::size_t>(i) * 4];
    for (const std::uint8_t *p = rgba + columns_[i] * 4, *end = rgba + columns_[i + 1] * 4; p < end; p += 4) {
      s[0] += p[0];
      s[1] += p[1];
      s[2] += p[2];
      s[3] += p[3];
    }
  }
  if (++sourceRow_ == rowEnd_) finishRow();
}

void BoxFilter::finishRow() {
  const int rows = rowEnd_ - split(row_, sourceHeight_, height_);
  auto* target = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(out_->pixels) +
                                                  static_cast<std::ptrdiff_t>(row_) * out_->pitch);
  for (int i = 0; i < width_; ++i) {
    const auto n = static_cast<std::uint32_t>(rows * (columns_[i + 1] - columns_[i]));
    std::uint32_t* s = &sums_[static_cast<std::size_t>(i) * 4];
    // Adding half of n rounds to nearest: a sum of 10 over 4 pixels gives 3, not 2.
    const auto avg = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
    target[i] = (avg(s[3]) << 24) | (avg(s[0]) << 16) | (avg(s[1]) << 8) | avg(s[2]);
    // The same sums serve the next result row, so they must start from zero.
    s[0] = s[1] = s[2] = s[3] = 0;
  }
  ++row_;
  // After the last row this lies beyond the source, and addRow stops before reaching it.
  rowEnd_ = split(row_ + 1, sourceHeight_, height_);
}

SurfacePtr BoxFilter::take() {
  if (sourceRow_ < sourceHeight_) return nullptr;  // rows missing: the result would be partly blank
  return std::move(out_);
}

namespace {

// One channel of a packed pixel as 8 bits (the format's mask, shift and loss say where).
inline std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask, Uint8 shift, Uint8 loss) {
  // With 5 bits the loss is 3: 31 becomes 248, and its top bits, 7, fill the gap to make 255.
  const std::uint32_t v = ((pixel & mask) >> shift) << loss;
  return static_cast<std::uint8_t>(loss ? v | (v >> (8 - loss)) : v);  // fewer bits widened to the full range
}

}  // namespace

SurfacePtr downscale(SDL_Surface* source, int width, int height) {
  if (!source || width < 1 || height < 1 || width > source->w || height > source->h) return nullptr;
  const int bytes = source->format->BytesPerPixel;
  if (source->format->palette || (bytes != 3 && bytes != 4)) {
    // The converted copy has four bytes a pixel and no palette, so the second call does not come
    // back here.
    SurfacePtr wide(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
    return wide ? downscale(wide.get(), width, height) : nullptr;
  }
  BoxFilter filter(source->w, source->h, width, height);
  if (!filter.ok()) return nullptr;
  // Some surfaces, such as RLE ones, have valid pixels only while locked.
  if (SDL_MUSTLOCK(source) && SDL_LockSurface(source) != 0) return nullptr;
  const SDL_PixelFormat* f = source->format;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(source->w) * 4);
  for (int y = 0; y < source->h; ++y) {
    // Rows are pitch bytes apart, which may be more than the width times the pixel size.
    const Uint8* line = static_cast<const Uint8*>(source->pixels) + static_cast<std::ptrdiff_t>(y) * source->pitch;
    for (int x = 0; x < source->w; ++x) {
      const Uint8* p = line + static_cast<std::ptrdiff_t>(x) * bytes;
      // Packed pixels are read as SDL stores them: in the machine's byte order.
      std::uint32_t v = 0;
      if (bytes == 4) {
        SDL_memcpy(&v, p, 4);
      } else if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        v = p[0] | (p[1] << 8) | (p[2] << 16);
      } else {
        v = (p[0] << 16) | (p[1] << 8) | p[2];
      }
      std::uint8_t* o = &row[static_cast<std::size_t>(x) * 4];
      o[0] = channel(v, f->Rmask, f->Rshift, f->Rloss);
      o[1] = channel(v, f->Gmask, f->Gshift, f->Gloss);
      o[2] = channel(v, f->Bmask, f->Bshift, f->Bloss);
      // A format without alpha counts as opaque.
      o[3] = f->Amask ? channel(v, f->Amask, f->Ashift, f->Aloss) : 255;
    }
    filter.addRow(row.data());
  }
  if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
  return filter.take();
}

}  // namespace platform_sdl
