#include <SDL_image.h>

#include "platform/sdl/image_library.h"

namespace platform_sdl {

const ImageLibrary& imageLibrary() {
  static const ImageLibrary lib = [] {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_WEBP);
    return ImageLibrary{IMG_LoadJPG_RW, IMG_LoadWEBP_RW, IMG_SavePNG, IMG_SaveJPG, {}};
  }();
  return lib;
}

}  // namespace platform_sdl
