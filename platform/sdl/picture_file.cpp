#include "platform/sdl/picture_file.h"

#include <SDL_thread.h>

#include <algorithm>

#include "core/content_file.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/png_rows.h"

namespace platform_sdl {

namespace {

// The size the picture's header declares, when it is a PNG, a JPEG or a WebP within the limits;
// why not otherwise.
std::optional<core::PictureSize> boundedSize(std::string_view bytes, std::string* why) {
  const std::optional<core::PictureSize> size = core::pictureSize(bytes);
  if (!size) {
    if (why) *why = "is not a PNG, JPEG or WebP picture";
    return std::nullopt;
  }
  const auto side = static_cast<std::uint32_t>(core::kMaxPictureSide);
  if (size->width == 0 || size->height == 0 || size->width > side || size->height > side) {
    if (why)
      *why = "the header says " + std::to_string(size->width) + "x" + std::to_string(size->height) + ", more than " +
             std::to_string(side) + "x" + std::to_string(side);
    return std::nullopt;
  }
  return size;
}

// A JPEG or a WebP, whose header said `size`, decoded by SDL_image as ARGB8888 and averaged down
// to width x height.
SurfacePtr decodeJpegOrWebp(std::string_view bytes, core::PictureSize size, int width, int height, std::string* why) {
  const bool jpeg = core::pictureFormat(bytes) == "JPEG";
  const ImageLibrary& lib = imageLibrary();
  if (!lib.why.empty()) {
    if (why) *why = "cannot be decoded here: " + lib.why;
    return SurfacePtr();
  }
  if (!jpeg && lib.loadWebpSized) {
    // Straight to its size: decoded whole and averaged down, the menu's 1080x1920 pictures cost a
    // page several times as much.
    SurfacePtr sized(lib.loadWebpSized(bytes.data(), bytes.size(), std::min(width, static_cast<int>(size.width)),
                                       std::min(height, static_cast<int>(size.height))));
    if (!sized && why) *why = std::string("does not decode: ") + SDL_GetError();
    return sized;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Each format's own loader: the generic one would link every format SDL_image knows into a page.
  SurfacePtr decoded(rw ? (jpeg ? lib.loadJpg(rw) : lib.loadWebp(rw)) : nullptr);
  if (rw) SDL_RWclose(rw);
  if (!decoded) {
    if (why) *why = std::string("does not decode: ") + SDL_GetError();
    return SurfacePtr();
  }
  if (decoded->w != static_cast<int>(size.width) || decoded->h != static_cast<int>(size.height)) {
    if (why) *why = "does not decode: its picture is not the size its header says";
    return SurfacePtr();
  }
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) {
    if (why) *why = std::string("cannot be converted: ") + SDL_GetError();
    return SurfacePtr();
  }
  if (width >= argb->w && height >= argb->h) return argb;
  SurfacePtr smaller = downscale(argb.get(), width, height);
  if (!smaller && why) *why = "cannot be made smaller";
  return smaller;
}

SurfacePtr decodeSized(std::string_view bytes, core::PictureSize size, int width, int height, std::string* why) {
  // Our own PNG decoder: what libpng has to say of a broken file reaches `why`, never standard error.
  if (core::isPng(bytes)) return decodePngWhole(bytes, width, height, why);
  return decodeJpegOrWebp(bytes, size, width, height, why);
}

}  // namespace

SurfacePtr decodePicture(std::string_view bytes, std::string* why) {
  const std::optional<core::PictureSize> size = boundedSize(bytes, why);
  if (!size) return SurfacePtr();
  return decodeSized(bytes, *size, static_cast<int>(size->width), static_cast<int>(size->height), why);
}

std::string pictureDecodeFault(std::string_view bytes) {
  if (core::isPng(bytes)) return pngDecodeFault(bytes);
  // A JPEG decoder fills a cut-short picture with grey and calls it a warning: its end marker
  // (some writers pad after it) says whether the whole picture is there.
  if (core::pictureFormat(bytes) == "JPEG") {
    std::string_view end = bytes;
    while (!end.empty() && end.back() == '\0') end.remove_suffix(1);
    if (!end.ends_with("\xFF\xD9")) return "does not decode: it is cut short (no end of picture marker)";
  }
  std::string why;
  return decodePicture(bytes, &why) ? std::string() : why;
}

SurfacePtr loadPicture(const std::string& path, std::string* why) {
  const core::ContentFile file = core::readContentFile(path, core::kMaxPictureBytes);
  if (!file.ok()) {
    if (why) *why = file.why;
    return SurfacePtr();
  }
  return decodePicture(file.bytes, why);
}

SurfacePtr loadPictureToCover(const std::string& path, int boxWidth, int boxHeight, std::string* why,
                              PixelSize* pictureSize) {
  const core::ContentFile file = core::readContentFile(path, core::kMaxPictureBytes);
  if (!file.ok()) {
    if (why) *why = file.why;
    return SurfacePtr();
  }
  const std::optional<core::PictureSize> size = boundedSize(file.bytes, why);
  if (!size) return SurfacePtr();
  const int w = static_cast<int>(size->width), h = static_cast<int>(size->height);
  if (pictureSize) *pictureSize = {w, h};
  const PixelSize kept = coverSize(w, h, boxWidth, boxHeight);
  if (kept.w == w && kept.h == h) return decodePicture(file.bytes, why);
  // An interlaced PNG, a JPEG or a WebP is decoded whole first, then made smaller.
  return decodeSized(file.bytes, *size, kept.w, kept.h, why);
}

void releaseThreadState() { SDL_TLSCleanup(); }

}  // namespace platform_sdl
