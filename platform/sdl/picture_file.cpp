#include "platform/sdl/picture_file.h"

#include <SDL_image.h>

#include "core/content_file.h"

namespace platform_sdl {

SurfacePtr decodePicture(std::string_view bytes, std::string* why) {
  auto fail = [&](std::string what) {
    if (why) *why = std::move(what);
    return SurfacePtr();
  };
  const std::optional<core::PictureSize> size = core::pngSize(bytes);
  if (!size) return fail("is not a PNG");
  const auto side = static_cast<std::uint32_t>(core::kMaxPictureSide);
  if (size->width == 0 || size->height == 0 || size->width > side || size->height > side)
    return fail("the header says " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                ", more than " + std::to_string(side) + "x" + std::to_string(side));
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

}  // namespace platform_sdl
