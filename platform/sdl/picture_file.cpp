#include "platform/sdl/picture_file.h"

#include <SDL_image.h>

#include "core/content_file.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/png_rows.h"

namespace platform_sdl {

namespace {

// The size the PNG's header declares, when it is a PNG within the limits; why not otherwise.
std::optional<core::PictureSize> boundedSize(std::string_view bytes, std::string* why) {
  const std::optional<core::PictureSize> size = core::pngSize(bytes);
  if (!size) {
    if (why) *why = "is not a PNG";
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

}  // namespace

SurfacePtr decodePicture(std::string_view bytes, std::string* why) {
  auto fail = [&](std::string what) {
    if (why) *why = std::move(what);
    return SurfacePtr();
  };
  if (!boundedSize(bytes, why)) return SurfacePtr();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(std::string("cannot be read: ") + SDL_GetError());
  // Decoded as a PNG whatever else the bytes might pass for: the header above is what was bounded.
  SurfacePtr surface(IMG_LoadTyped_RW(rw, /*freesrc=*/1, "PNG"));
  if (!surface) return fail(std::string("does not decode: ") + IMG_GetError());
  return surface;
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
  bool interlaced = false;
  SurfacePtr smaller = decodePngScaled(file.bytes, kept.w, kept.h, why, &interlaced);
  if (smaller || !interlaced) return smaller;
  // Interlaced: decoded whole, then made smaller.
  SurfacePtr whole = decodePicture(file.bytes, why);
  return whole ? downscale(whole.get(), kept.w, kept.h) : SurfacePtr();
}

}  // namespace platform_sdl
