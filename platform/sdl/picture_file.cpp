#include "platform/sdl/picture_file.h"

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
  const std::optional<core::PictureSize> size = boundedSize(bytes, why);
  if (!size) return SurfacePtr();
  // Our own decoder: what libpng has to say of a broken file reaches `why`, never standard error.
  return decodePngWhole(bytes, static_cast<int>(size->width), static_cast<int>(size->height), why);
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
  // An interlaced picture is decoded whole first, then made smaller.
  return decodePngWhole(file.bytes, kept.w, kept.h, why);
}

}  // namespace platform_sdl
