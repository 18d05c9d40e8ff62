#include "platform/sdl/png_rows.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/content_file.h"
#include "platform/sdl/downscale.h"

namespace platform_sdl {
namespace {

// The bytes are borrowed and must outlive the decode. `at` stays within `size`, which readBytes
// relies on.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::size_t at = 0;
  char error[160] = {};
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // Subtracting cannot wrap here, while at + n could. With 10 bytes of which 8 are read, a request
  // for 4 finds only 2 left and stops before the copy, as png_error does not return.
  if (n > r->size - r->at) png_error(png, "the file ends inside the picture");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

void onError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // At most 159 characters are copied into a buffer that starts as zeros, so even a message cut
  // short stays terminated.
  std::strncpy(r->error, message ? message : "unknown error", sizeof r->error - 1);
  // libpng requires that an error handler does not return to it.
  png_longjmp(png, 1);
}

// Given no handler, libpng would print its warnings to standard error.
void onWarning(png_structp, png_const_charp) {}

// What this makes lives outside the jump's reach (the caller owns the row and the filter, libpng
// its own structures), so a longjmp out of libpng skips no destructor.
enum class Outcome { ok, interlaced, failed };

// The rows themselves, read apart from decodeRows: in a browser build every call a function that
// holds a setjmp makes goes out to the page's script and back (that is how the runtime catches a
// longjmp), which with a call or two a row was most of the picture's decoding. A longjmp out of
// libpng passes through these to land in decodeRows; nothing here has a destructor to skip.
void readRowsInto(png_structp png, int passes, png_uint_32 h, std::uint8_t* pixels, std::size_t pitch) {
  for (; passes > 0; --passes)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, pixels + static_cast<std::size_t>(y) * pitch, nullptr);
}

void readRowsAveraged(png_structp png, png_uint_32 h, std::uint8_t* row, BoxFilter& filter) {
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, row, nullptr);
    filter.addRow(row);
  }
}

void averageRows(png_uint_32 w, png_uint_32 h, const std::uint8_t* whole, BoxFilter& filter) {
  for (png_uint_32 y = 0; y < h; ++y) filter.addRow(whole + static_cast<std::size_t>(y) * w * 4);
}

// `whole`, when given, takes an interlaced image whole (it needs every pass before a row is
// final); without it an interlaced PNG is not decoded.
// At the picture's own size the rows go straight into `direct`, in every pass.
Outcome decodeRows(png_structp png, png_infop info, std::vector<std::uint8_t>& row, std::optional<BoxFilter>& filter,
                   int width, int height, std::vector<std::uint8_t>* whole, SurfacePtr& direct) {
  if (setjmp(png_jmpbuf(png))) return Outcome::failed;
  png_set_user_limits(png, core::kMaxPictureSide, core::kMaxPictureSide);
  png_set_chunk_malloc_max(png, core::kMaxPictureBytes);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, color = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
  if (interlace != PNG_INTERLACE_NONE && !whole) return Outcome::interlaced;
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  if (width > static_cast<int>(w) || height > static_cast<int>(h)) return Outcome::failed;
  // Every kind of PNG becomes 8-bit RGBA rows, as SDL_image would decode it.
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (tRNS) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(color & PNG_COLOR_MASK_ALPHA) && !tRNS) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const bool atOwnSize = width == static_cast<int>(w) && height == static_cast<int>(h);
  // At its own size the rows come out as the ARGB8888 the averaged pictures have.
  if (atOwnSize) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
  }
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected row layout");
  if (atOwnSize) {
    direct.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!direct) png_error(png, "cannot make the picture");
    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    readRowsInto(png, passes, h, static_cast<std::uint8_t*>(direct->pixels), static_cast<std::size_t>(direct->pitch));
    return Outcome::ok;
  }
  row.resize(static_cast<std::size_t>(w) * 4);
  filter.emplace(static_cast<int>(w), static_cast<int>(h), width, height);
  if (!filter->ok()) png_error(png, "cannot make the picture");
  if (interlace != PNG_INTERLACE_NONE) {
    whole->resize(static_cast<std::size_t>(w) * 4 * h);
    readRowsInto(png, png_set_interlace_handling(png), h, whole->data(), static_cast<std::size_t>(w) * 4);
    averageRows(w, h, whole->data(), *filter);
    return Outcome::ok;
  }
  readRowsAveraged(png, h, row.data(), *filter);
  return Outcome::ok;
}

Outcome readAllRows(png_structp png, png_infop info, std::vector<std::uint8_t>& row) {
  if (setjmp(png_jmpbuf(png))) return Outcome::failed;
  png_set_user_limits(png, core::kMaxPictureSide, core::kMaxPictureSide);
  png_set_chunk_malloc_max(png, core::kMaxPictureBytes);
  png_read_info(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const png_uint_32 h = png_get_image_height(png, info);
  // The rows are only checked: each pass's rows land in one buffer and are dropped.
  readRowsInto(png, passes, h, row.data(), 0);
  png_read_end(png, nullptr);
  return Outcome::ok;
}

}  // namespace

std::string pngDecodeFault(std::string_view bytes) {
  Reader reader{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
  if (!png) return "cannot start the PNG decoder";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "cannot start the PNG decoder";
  }
  png_set_read_fn(png, &reader, readBytes);
  std::vector<std::uint8_t> row;
  const Outcome outcome = readAllRows(png, info, row);
  png_destroy_read_struct(&png, &info, nullptr);
  if (outcome == Outcome::ok) return "";
  return std::string("does not decode: ") + (reader.error[0] ? reader.error : "rows missing");
}

namespace {

// With `allowWhole` false an interlaced PNG is refused and *interlaced set; with it true the PNG
// is decoded, at the cost of a full-size buffer when it is to be shrunk.
SurfacePtr decode(std::string_view bytes, int width, int height, std::string* why, bool* interlaced, bool allowWhole) {
  auto fail = [&](std::string what) {
    if (why) *why = std::move(what);
    return SurfacePtr();
  };
  if (interlaced) *interlaced = false;
  Reader reader{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
  if (!png) return fail("cannot start the PNG decoder");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("cannot start the PNG decoder");
  }
  // readBytes and onError both find the Reader through the pointer set here, so this comes before
  // any reading.
  png_set_read_fn(png, &reader, readBytes);

  std::vector<std::uint8_t> row;
  std::optional<BoxFilter> filter;
  std::vector<std::uint8_t> whole;
  SurfacePtr direct;
  const Outcome outcome = decodeRows(png, info, row, filter, width, height, allowWhole ? &whole : nullptr, direct);
  png_destroy_read_struct(&png, &info, nullptr);
  // The outcome is asked first because `direct` or `filter` may be half filled when an error
  // struck midway. After a success, `direct` is set at the picture's own size and `filter` at a
  // smaller one.
  SurfacePtr out = outcome != Outcome::ok ? SurfacePtr() : direct ? std::move(direct) : filter ? filter->take() : SurfacePtr();
  if (outcome == Outcome::interlaced) {
    if (interlaced) *interlaced = true;
    return fail("is interlaced");
  }
  if (outcome != Outcome::ok || !out) return fail(std::string("does not decode: ") + (reader.error[0] ? reader.error : "rows missing"));
  return out;
}

}  // namespace

SurfacePtr decodePngScaled(std::string_view bytes, int width, int height, std::string* why, bool* interlaced) {
  return decode(bytes, width, height, why, interlaced, false);
}

SurfacePtr decodePngWhole(std::string_view bytes, int width, int height, std::string* why) {
  return decode(bytes, width, height, why, nullptr, true);
}

}  // namespace platform_sdl
