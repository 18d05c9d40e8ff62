// PNGs decoded a row at a time into a smaller picture: the same pixels as decoding the whole
// picture with SDL_image and averaging it down, for every kind of PNG, and a clear refusal of
// what is broken.
#include "platform/sdl/png_rows.h"

#include <gtest/gtest.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/downscale.h"
#include "platform/sdl/picture_file.h"

namespace {

using platform_sdl::SurfacePtr;

// One kind of PNG to generate. The tests fill it in by position and the two flags default to
// false, so a plain kind needs only its name, colour type and depth. A new field belongs at the
// end, or the short initialisers change meaning.
struct PngKind {
  const char* name;
  int color;  // PNG_COLOR_TYPE_*
  int depth;
  bool interlaced = false;
  bool transparentIndex = false;  // a palette whose entry 1 is see-through (tRNS)
};

// libpng calls this many times for one picture, once for each piece of output, so it has to
// append. The string it fills is the pointer that makePng hands to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), n);
}

// A w x h PNG of the kind: a pattern that differs from pixel to pixel, so averaging shows.
std::string makePng(const PngKind& k, int w, int h) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a failure by jumping back to this point instead of returning an error. The
  // write struct is released and an empty string stands for the failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, w, h, k.depth, k.color, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (k.color == PNG_COLOR_TYPE_PALETTE) {
    // A full palette for the depth, 16 entries at 4 bits and 256 at 8, so whatever index the
    // pattern produces has a colour. The casts wrap the products into a byte: entry 7 has red 259,
    // stored as 3.
    for (int i = 0; i < (1 << k.depth); ++i)
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (k.transparentIndex) {
      // The table covers entries 0 and 1 only. PNG treats palette entries beyond the end of tRNS
      // as opaque, so entry 1 is the single see-through one.
      png_byte alpha[2] = {255, 0};
      png_set_tRNS(png, info, alpha, 2, nullptr);
    }
  }
  png_write_info(png, info);
  // A palette picture stores one index per pixel, so it shares the last case with plain gray.
  const int channels = k.color == PNG_COLOR_TYPE_RGB ? 3 : k.color == PNG_COLOR_TYPE_RGBA ? 4
                       : k.color == PNG_COLOR_TYPE_GRAY_ALPHA                            ? 2
                                                                                         : 1;
  // Rows are padded to whole bytes, hence the rounding up: 74 pixels of 2-bit gray are 148 bits,
  // and (148 + 7) / 8 gives 19 bytes.
  const int bytesPerRow = (w * channels * k.depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(bytesPerRow));
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < bytesPerRow; ++i) rows[y][i] = static_cast<png_byte>((i * 29 + y * 53 + i * y) & 0xFF);
  if (k.color == PNG_COLOR_TYPE_PALETTE && k.depth == 8)  // indexes within the palette
    for (auto& row : rows)
      for (auto& b : row) b = static_cast<png_byte>(b % palette.size());
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Takes the whole picture at once because libpng then makes the Adam7 passes itself for an
  // interlaced kind. The pointers refer into rows, which must stay unchanged in size until this is
  // done.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Reads four raw bytes, so the surface must have 4 bytes per pixel, and two results compare
// meaningfully only when both surfaces share one format. Rows are stepped by pitch because they
// may be padded beyond w * 4.
Uint32 pixel(SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
  return v;
}

TEST(PngRows, EveryKindOfPngGivesThePixelsOfAWholeDecodeAveragedDown) {
  const PngKind kinds[] = {
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8},
      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16},
      {"gray 8", PNG_COLOR_TYPE_GRAY, 8},
      {"gray 2", PNG_COLOR_TYPE_GRAY, 2},
      {"gray 16", PNG_COLOR_TYPE_GRAY, 16},
      {"gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      {"palette 4 with a see-through entry", PNG_COLOR_TYPE_PALETTE, 4, false, true},
  };
  const struct {
    int w, h;
  } sizes[] = {{37, 23}, {10, 10}, {1, 1}, {74, 46}};  // uneven, square, one pixel, the whole
  // Each kind is made once at 74x46 and decoded whole by SDL_image. Every size is then compared
  // with that one reference.
  for (const PngKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string bytes = makePng(k, 74, 46);
    ASSERT_FALSE(bytes.empty());
    std::string why;
    // SDL_image's decoder is the reference: the game's own decodes every picture.
    SurfacePtr whole(IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "PNG"));
    ASSERT_TRUE(whole) << IMG_GetError();
    SurfacePtr own = platform_sdl::decodePicture(bytes, &why);
    ASSERT_TRUE(own) << why;
    for (const auto& size : sizes) {
      SurfacePtr expected = platform_sdl::downscale(whole.get(), size.w, size.h);
      // At full size there is nothing to average, so the reference becomes a plain conversion to
      // ARGB8888. The width 74 marks that case, so another entry of that width in sizes would be
      // taken for the whole picture too.
      if (size.w == 74) expected.reset(SDL_ConvertSurfaceFormat(whole.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      SurfacePtr got = platform_sdl::decodePngScaled(bytes, size.w, size.h, &why);
      ASSERT_TRUE(expected);
      ASSERT_TRUE(got) << why;
      ASSERT_EQ(got->w, size.w);
      ASSERT_EQ(got->h, size.h);
      // Differences are counted and checked once per size, since an expectation per pixel could
      // report 3404 failures for the 74x46 case alone.
      int differing = 0;
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) differing += pixel(got.get(), x, y) != pixel(expected.get(), x, y);
      EXPECT_EQ(differing, 0) << size.w << "x" << size.h;
      if (size.w == 74) {
        int ownDiffering = 0;
        for (int y = 0; y < size.h; ++y)
          for (int x = 0; x < size.w; ++x) ownDiffering += pixel(own.get(), x, y) != pixel(expected.get(), x, y);
        EXPECT_EQ(ownDiffering, 0) << "the whole picture";
      }
    }
  }
}

TEST(PngRows, BrokenAndInterlacedPngsAreRefusedWithAReason) {
  const std::string good = makePng({"RGB", PNG_COLOR_TYPE_RGB, 8}, 64, 64);
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x5A;  // inside the image data: a bad checksum or bad deflate
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"truncated in the image data", good.substr(0, good.size() / 2), "does not decode"},
      {"truncated in the header", good.substr(0, 30), "does not decode"},
      {"a damaged byte", flipped, "does not decode"},
      {"empty", "", "does not decode"},
      {"interlaced", makePng({"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, true}, 64, 64), "is interlaced"},
  };
  // Besides failing, a refusal must give the right reason and raise the interlaced flag for the
  // interlaced picture alone, so a caller can tell a sound but unsupported file from a broken one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    bool interlaced = false;
    EXPECT_FALSE(platform_sdl::decodePngScaled(c.bytes, 16, 16, &why, &interlaced));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(interlaced, std::string(c.name) == "interlaced");
  }
  std::string why;
  // Only the width is too large here, 65 against 64. The height of 10 would fit, so one side that
  // is too big is enough for a refusal.
  EXPECT_FALSE(platform_sdl::decodePngScaled(good, 65, 10, &why)) << "never larger than the picture";
}

TEST(PngRows, APictureFileIsDecodedToTheSizeThatCoversItsPlace) {
  const std::string dir = ::testing::TempDir();
  const struct {
    const char* name;
    bool interlaced;
  } files[] = {{"plain", false}, {"interlaced", true}};
  // The interlaced file has to give the same result as the plain one, although decodePngScaled
  // refuses interlaced pictures.
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = dir + "/pq_cover_" + f.name + ".png";
    {
      std::FILE* out = std::fopen(path.c_str(), "wb");
      const std::string bytes = makePng({f.name, PNG_COLOR_TYPE_RGBA, 8, f.interlaced}, 400, 200);
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    std::string why;
    platform_sdl::PixelSize whole;
    // Covering 100x100 from 400x200 takes the larger of the scales 100/400 and 100/200. That is
    // 0.5, which gives 200x100, while whole still reports the size of the file's own picture.
    SurfacePtr s = platform_sdl::loadPictureToCover(path, 100, 100, &why, &whole);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->w, 200);  // 100 high covers the place; its shape kept
    EXPECT_EQ(s->h, 100);
    EXPECT_EQ(whole.w, 400);
    EXPECT_EQ(whole.h, 200);
    // Covering 800x800 would need a scale of 4, so the picture comes back at its own width. The
    // optional size output is left out this time.
    s = platform_sdl::loadPictureToCover(path, 800, 800, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->w, 400);  // never enlarged
    std::remove(path.c_str());
  }
}

}  // namespace
