#include "platform/sdl/downscale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform_sdl {
namespace {

// One channel of a packed pixel as 8 bits (the format's masks, shifts and losses say where).
inline std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask, Uint8 shift, Uint8 loss) {
  const std::uint32_t v = ((pixel & mask) >> shift) << loss;
  return loss ? v | (v >> (8 - loss)) : v;  // widen fewer bits to the full range
}

SurfacePtr boxFilter(SDL_Surface* source, int width, int height) {
  const SDL_PixelFormat* f = source->format;
  const int bytes = f->BytesPerPixel;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  if (SDL_MUSTLOCK(source) && SDL_LockSurface(source) != 0) return nullptr;

  // Source columns [xs[i], xs[i + 1]) make result column i; every source pixel is read once.
  std::vector<int> xs(static_cast<std::size_t>(width) + 1);
  for (int i = 0; i <= width; ++i) xs[i] = static_cast<int>(static_cast<std::int64_t>(i) * source->w / width);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 4);
  const auto* pixels = static_cast<const Uint8*>(source->pixels);
  for (int row = 0; row < height; ++row) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(row) * source->h / height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(row + 1) * source->h / height));
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = y0; y < y1; ++y) {
      const Uint8* line = pixels + static_cast<std::ptrdiff_t>(y) * source->pitch;
      for (int i = 0; i < width; ++i) {
        std::uint32_t* s = &sums[static_cast<std::size_t>(i) * 4];
        for (int x = xs[i]; x < std::max(xs[i + 1], xs[i] + 1); ++x) {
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
          s[0] += channel(v, f->Rmask, f->Rshift, f->Rloss);
          s[1] += channel(v, f->Gmask, f->Gshift, f->Gloss);
          s[2] += channel(v, f->Bmask, f->Bshift, f->Bloss);
          s[3] += f->Amask ? channel(v, f->Amask, f->Ashift, f->Aloss) : 255u;
        }
      }
    }
    auto* target = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(row) * out->pitch);
    for (int i = 0; i < width; ++i) {
      const std::uint32_t n = static_cast<std::uint32_t>((y1 - y0) * std::max(1, xs[i + 1] - xs[i]));
      const std::uint32_t* s = &sums[static_cast<std::size_t>(i) * 4];
      const auto avg = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
      target[i] = (avg(s[3]) << 24) | (avg(s[0]) << 16) | (avg(s[1]) << 8) | avg(s[2]);
    }
  }
  if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
  return out;
}

}  // namespace

SurfacePtr downscale(SDL_Surface* source, int width, int height) {
  if (!source || width < 1 || height < 1 || width > source->w || height > source->h) return nullptr;
  const int bytes = source->format->BytesPerPixel;
  if (!source->format->palette && (bytes == 3 || bytes == 4)) return boxFilter(source, width, height);
  SurfacePtr wide(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
  return wide ? boxFilter(wide.get(), width, height) : nullptr;
}

}  // namespace platform_sdl
