// Portraits come from publishers' packs: any bytes may sit in players/<id>.png. The renderer
// decodes a picture a row at a time into the size it is drawn at. The first two bytes choose
// that size (1 to 64 each way), the rest is the file. Either the picture decodes to exactly that
// size, or it is refused with a reason; where it decodes, decoding it whole (the content check's
// way) and averaging it down gives the same pixels.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/png_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string why;
  bool interlaced = false;
  platform_sdl::SurfacePtr rows = platform_sdl::decodePngScaled(bytes, w, h, &why, &interlaced);
  FUZZ_REQUIRE(rows || !why.empty());
  if (!rows) return 0;
  FUZZ_REQUIRE(rows->w == w && rows->h == h && !interlaced);
  platform_sdl::SurfacePtr whole = platform_sdl::decodePicture(bytes, &why);
  if (!whole || whole->w < w || whole->h < h) return 0;  // SDL_image refuses what libpng let pass
  platform_sdl::SurfacePtr expected = platform_sdl::downscale(whole.get(), w, h);
  FUZZ_REQUIRE(expected);
  for (int y = 0; y < h; ++y)
    FUZZ_REQUIRE(SDL_memcmp(static_cast<Uint8*>(rows->pixels) + y * rows->pitch,
                            static_cast<Uint8*>(expected->pixels) + y * expected->pitch, 4 * w) == 0);
  return 0;
}
