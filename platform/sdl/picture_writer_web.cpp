/*
 * Saves a surface by calling SDL_image directly, with no loading step first, so only a nonzero
 * save result makes it fail.
 */
#include "platform/sdl/picture_writer.h"

#include <SDL_image.h>

namespace platform_sdl {

bool writePicture(SDL_Surface* surface, const std::string& file, bool jpeg, std::string* why) {
  const int saved = jpeg ? IMG_SaveJPG(surface, file.c_str(), 85) : IMG_SavePNG(surface, file.c_str());
  if (saved != 0 && why) *why = "cannot write " + file + ": " + SDL_GetError();
  return saved == 0;
}

}  // namespace platform_sdl
